#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "IPlugConstants.h"
#include "WDL_String.h"

namespace iplug
{

// One plug-in parameter: its range, step, shape, texts and current value.
//
// Initialisation, names, labels and display texts belong to the main thread. The current value
// is one lock-free atomic: Set/SetNormalized may run on the main thread and the audio thread,
// Value/GetNormalized anywhere. The conversions (ToNormalized, FromNormalized, Constrain) read
// only fields fixed at initialisation and are safe on any thread.
//
// A parameter that is never initialised keeps the defaults: no type, no name, no label, range
// 0..1, step 1, default 0, display precision 0, linear shape.
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  // Unit codes. The framework gives every parameter kUnitCustom unless told otherwise; a VST3
  // host never sees the code.
  enum EParamUnit
  {
    kUnitCustom = 21
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1, // the host may not automate it
    kFlagStepped = 0x2         // values snap to multiples of the step
  };

  // Fills the text for a plain value instead of the number with the display precision.
  using DisplayFunc = std::function<void(double, WDL_String&)>;

  // Maps between normalised 0..1 and plain values. Any thread: shapes hold no mutable state.
  struct Shape
  {
    virtual ~Shape() = default;
    // Main thread: the parameter keeps its own copy, made at initialisation.
    virtual Shape* Clone() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  // plain = min + normalised * (max - min)
  struct ShapeLinear : Shape
  {
    Shape* Clone() const override { return new ShapeLinear(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // plain = min + (max - min) * normalised^power; normalised = ((plain - min) / (max -
  // min))^(1/power)
  struct ShapePowCurve : Shape
  {
    explicit ShapePowCurve(double power) : mShape(power) {}
    Shape* Clone() const override { return new ShapePowCurve(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

    double mShape;
  };

  // Main thread.
  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Main thread. A continuous parameter (stepped only if flags ask for it); the current value
  // becomes the default, snapped when stepped and clamped to the range.
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);

  // Main thread. InitDouble with step 1, the stepped flag, a linear shape, kUnitCustom and no
  // display function; marks the parameter as an integer parameter.
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               int flags = 0, const char* group = "");

  // Main thread. Attaches a text shown instead of the number for exactly this plain value
  // (at most 31 characters kept); a second text for the same value replaces the first.
  void SetDisplayText(double value, const char* str);

  // Any thread. The current plain value.
  double Value() const { return mValue.load(std::memory_order_relaxed); }

  // Any thread (main or audio). Stores Constrain(value).
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }

  // Any thread (main or audio). Stores FromNormalized(normalized).
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }

  // Any thread. ToNormalized(Value()).
  double GetNormalized() const { return ToNormalized(Value()); }

  // Any thread. Snaps a stepped parameter's value to the nearest multiple of its step (halves
  // away from zero), then clamps to the range. A NaN passes through unchanged.
  double Constrain(double value) const;

  // Any thread. Plain value -> normalised: constrained, through the shape, clamped to 0..1.
  double ToNormalized(double value) const;

  // Any thread. Normalised (clamped to 0..1) -> plain: through the shape, then constrained.
  double FromNormalized(double normalized) const;

  // Any thread. The default, plain (constrained) or normalised.
  double GetDefault(bool normalized = false) const
  {
    return normalized ? ToNormalized(mDefault) : mDefault;
  }

  // Any thread.
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  int GetFlags() const { return mFlags; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }

  // Any thread. Number of steps a host offers: 0 for a continuous parameter (one made by
  // InitDouble), else the whole part of the range (integer and uninitialised parameters).
  int GetStepCount() const;

  // Main thread (the texts are fixed once initialised). Fields of 32 bytes, at most 31 chars.
  const char* GetName() const { return mName; }
  const char* GetLabel() const { return mLabel; }
  const char* GetGroup() const { return mGroup; }

  // Main thread. The label to show next to the current value: empty when a display text is
  // attached to the current value truncated to a whole number, else GetLabel().
  const char* GetDisplayLabel() const;

  // Main thread. Display texts, in the order they were attached.
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // Null when no text is attached to exactly this value.
  const char* GetDisplayText(double value) const;
  // Null when idx is out of range; *pValue (if given) receives the value of the text.
  const char* GetDisplayTextAtIdx(int idx, double* pValue = nullptr) const;

  // Main thread. Text for the current value: the display text for exactly that value (when
  // allowed and present), else the display function's text, else the number with the display
  // precision (precision 0: the nearest whole number).
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const;
  // Main thread. The same for any value, plain or normalised.
  void GetDisplay(double value, bool normalized, WDL_String& display,
                  bool withDisplayText = true) const;

  // Main thread. GetDisplay, then one blank and GetDisplayLabel() unless that is empty.
  void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;

  // Main thread. A host's typed text -> constrained plain value: a display text matching
  // exactly gives its value, else the leading number (trailing text such as a unit is ignored).
  // False, with value untouched, when the text holds neither or the number is not finite.
  bool StringToValue(const char* str, double& value) const;

private:
  void DisplayFor(double value, WDL_String& display, bool withDisplayText) const;
  const char* LabelFor(double value) const;

  struct DisplayText
  {
    double mValue;
    char mText[kMaxParamDisplayLen];
  };

  std::atomic<double> mValue{0.0};
  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  int mFlags = kFlagsNone;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[kMaxParamNameLen] = {};
  char mLabel[kMaxParamLabelLen] = {};
  char mGroup[kMaxParamGroupLen] = {};
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
  std::vector<DisplayText> mDisplayTexts;

  static_assert(std::atomic<double>::is_always_lock_free, "parameter values must be lock-free");
};

} // namespace iplug
