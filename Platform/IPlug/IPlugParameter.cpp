/*
 * Converts a plug-in parameter between plain values, the host's normalised 0..1 and text, and
 * prepares the fields these conversions read. Initialisation fixes range, step, flags and shape
 * before it constrains the default with them. The shape computes only the curve; ToNormalized and
 * FromNormalized add Constrain on the plain side and Clamp01 on the normalised side. Attached
 * display texts are tried first both when a value is shown and when typed text is read.
 */
#include "IPlugParameter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace iplug
{

namespace
{

// Copies src into a fixed field, cutting it to the field's size minus the terminating NUL.
template <size_t N>
void CopyField(char (&field)[N], const char* src)
{
  // Zeroing the whole field keeps its last byte NUL, which strncpy does not write when src fills
  // all N - 1 characters, and turns a null src into an empty text.
  std::memset(field, 0, N);
  if (src)
    std::strncpy(field, src, N - 1);
}

double Clamp01(double normalized)
{
  if (normalized < 0.0)
    return 0.0;
  if (normalized > 1.0)
    return 1.0;
  return normalized; // NaN passes
}

// The number of decimals of the step: the smallest n in 0..5 that makes step * 10^n whole
// (within the rounding error of a binary fraction, relative to the value), else 6.
int PrecisionOfStep(double step)
{
  static const double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
  for (int n = 0; n <= 5; ++n)
  {
    // A step of 0.25 scales to 0.25, 2.5 and 25, so the result is 2; a step of 0 counts as whole
    // at once and gives 0. A step of 1e-7 is never whole here and gives 6.
    const double scaled = std::fabs(step) * kPowersOfTen[n];
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled)
      return n;
  }
  return 6;
}

} // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.GetRange();
  return range != 0.0 ? (value - param.GetMin()) / range : 0.0;
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + param.GetRange() * std::pow(normalized, mShape);
}

// With range 0..100 and power 2, normalised 0.5 gives 25, and 25 gives back 0.5. A value below the
// minimum could hand pow a negative base and yield NaN, so ToNormalized constrains the value
// first.
double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.GetRange();
  return range != 0.0 ? std::pow((value - param.GetMin()) / range, 1.0 / mShape) : 0.0;
}

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

IParam::~IParam() = default;

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group,
                        const Shape& shape, EParamUnit unit, DisplayFunc displayFunc)
{
  mType = kTypeDouble;
  CopyField(mName, name);
  CopyField(mLabel, label);
  CopyField(mGroup, group);
  mMin = minVal;
  mMax = maxVal;
  mStep = step;
  mFlags = flags;
  mUnit = unit;
  mShape.reset(shape.Clone());
  mDisplayFunc = std::move(displayFunc);
  mDisplayPrecision = PrecisionOfStep(step);
  // Constrain reads mMin, mMax, mStep and mFlags, so the default can be settled only after these
  // are set.
  mDefault = Constrain(defaultVal);
  mValue.store(mDefault);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     int flags, const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group,
             ShapeLinear(), kUnitCustom, nullptr);
  // Set last because InitDouble has just stored kTypeDouble, for which GetStepCount returns 0.
  mType = kTypeInt;
}

void IParam::SetDisplayText(double value, const char* str)
{
  for (DisplayText& text : mDisplayTexts)
  {
    if (text.mValue == value)
    {
      CopyField(text.mText, str);
      return;
    }
  }
  DisplayText text{value, {}};
  CopyField(text.mText, str);
  // Growing the vector can move the stored texts, which invalidates pointers handed out earlier by
  // GetDisplayText.
  mDisplayTexts.push_back(text);
}

double IParam::Constrain(double value) const
{
  double v = value;
  // Multiples count from zero, not from the minimum. Clamping follows, so an end of the range that
  // is no multiple stays reachable: in 0..10 with step 4, 9 becomes 8, while 10 becomes 12 and
  // then 10.
  if (GetStepped() && mStep > 0.0)
    v = std::round(v / mStep) * mStep;
  if (v < mMin)
    v = mMin;
  else if (v > mMax)
    v = mMax;
  return v;
}

double IParam::ToNormalized(double value) const
{
  return Clamp01(mShape->ValueToNormalized(Constrain(value), *this));
}

double IParam::FromNormalized(double normalized) const
{
  return Constrain(mShape->NormalizedToValue(Clamp01(normalized), *this));
}

int IParam::GetStepCount() const
{
  if (mType == kTypeDouble)
    return 0;
  const double range = std::floor(GetRange());
  // The negated test also sends a NaN range to 0. The cap below avoids casting a double too large
  // for int, which is undefined.
  if (!(range > 0.0))
    return 0;
  return range >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(range);
}

const char* IParam::GetDisplayText(double value) const
{
  for (const DisplayText& text : mDisplayTexts)
    if (text.mValue == value)
      return text.mText;
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* pValue) const
{
  if (idx < 0 || idx >= NDisplayTexts())
    return nullptr;
  const DisplayText& text = mDisplayTexts[static_cast<size_t>(idx)];
  if (pValue)
    *pValue = text.mValue;
  return text.mText;
}

const char* IParam::LabelFor(double value) const
{
  // Truncation makes this lookup wider than the exact one in DisplayFor: with a text attached to
  // 0, the value 0.5 is shown as a number but without the label.
  return GetDisplayText(std::trunc(value)) ? "" : mLabel;
}

const char* IParam::GetDisplayLabel() const
{
  return LabelFor(Value());
}

void IParam::DisplayFor(double value, WDL_String& display, bool withDisplayText) const
{
  if (withDisplayText)
  {
    if (const char* text = GetDisplayText(value))
    {
      display.Set(text);
      return;
    }
  }
  if (mDisplayFunc)
  {
    display.Set("");
    mDisplayFunc(value, display);
    return;
  }
  if (mDisplayPrecision == 0)
    display.SetFormatted(0, "%.0f", std::round(value)); // halves away from zero, like the steps
  else
    display.SetFormatted(0, "%.*f", mDisplayPrecision, value);
}

void IParam::GetDisplay(WDL_String& display, bool withDisplayText) const
{
  DisplayFor(Value(), display, withDisplayText);
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display,
                        bool withDisplayText) const
{
  DisplayFor(normalized ? FromNormalized(value) : value, display, withDisplayText);
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const
{
  const double value = Value(); // one read, so that text and label agree
  DisplayFor(value, display, withDisplayText);
  const char* label = LabelFor(value);
  if (label[0] != '\0')
  {
    display.Append(" ");
    display.Append(label);
  }
}

bool IParam::StringToValue(const char* str, double& value) const
{
  if (!str)
    return false;
  for (const DisplayText& text : mDisplayTexts)
  {
    if (std::strcmp(text.mText, str) == 0)
    {
      value = Constrain(text.mValue);
      return true;
    }
  }
  char* end = nullptr;
  const double parsed = std::strtod(str, &end);
  // Besides text without a leading number, this refuses "inf", "nan" and overflowing input such as
  // "1e999"; "3.5 dB" is read as 3.5.
  if (end == str || !std::isfinite(parsed))
    return false;
  value = Constrain(parsed);
  return true;
}

} // namespace iplug
