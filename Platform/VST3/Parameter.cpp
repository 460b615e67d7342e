/*
 * Holds one parameter's description and its current value, which is atomic so that it can be set
 * and read without a lock. Text goes through the virtual mapping: toString prints what toPlain
 * returns, and fromString hands the number it read to toNormalized, so a class that overrides both
 * mappings gets matching text.
 */
#include "Parameter.h"

#include "UString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Steinberg::Vst
{

Parameter::Parameter(const ParameterInfo& paramInfo)
    : info(paramInfo), valueNormalized(paramInfo.defaultNormalizedValue)
{
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units,
                     ParamValue defaultValueNormalized, int32 stepCount, int32 flags, UnitID unitID,
                     const TChar* shortTitle)
{
  info.id = tag;
  UString(info.title, 128).assign(title);
  UString(info.shortTitle, 128).assign(shortTitle);
  UString(info.units, 128).assign(units);
  info.stepCount = stepCount;
  info.defaultNormalizedValue = defaultValueNormalized;
  info.unitId = unitID;
  info.flags = flags;
  valueNormalized = defaultValueNormalized;
}

bool Parameter::setNormalized(ParamValue value)
{
  // Must come before the clamp, which would let a NaN through.
  if (std::isnan(value))
    return false;
  value = std::clamp(value, 0.0, 1.0);
  // The exchange returns the old value: 1.2 is stored as 1.0, and the answer is false if 1.0 was
  // there already.
  return valueNormalized.exchange(value) != value;
}

void Parameter::toString(ParamValue normalized, String128 string) const
{
  char8 text[128];
  std::snprintf(text, sizeof(text), "%.*f", std::clamp(precision, 0, 16), toPlain(normalized));
  UString(string, 128).fromAscii(text);
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const
{
  if (!string)
    return false;
  char8 text[128];
  UString(const_cast<TChar*>(string), 128).toAscii(text, sizeof(text));
  char8* end = nullptr;
  const double plain = std::strtod(text, &end);
  if (end == text)
    return false;
  // Trailing spaces are accepted but no other text: "0.5 " is read, "0.5 dB" is refused and leaves
  // normalized untouched.
  while (*end == ' ')
    ++end;
  if (*end != 0 || std::isnan(plain))
    return false;
  normalized = toNormalized(plain);
  return true;
}

ParamValue Parameter::toPlain(ParamValue normalized) const
{
  return normalized;
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
  return plain;
}

} // namespace Steinberg::Vst
