#pragma once

// A parameter as the edit controller shows it to the host: its description and its current
// normalized value. Derived classes give the mapping to plain values and to text.

#include "IEditController.h"

#include <atomic>

namespace Steinberg::Vst
{

class Parameter
{
public:
  Parameter() = default;
  explicit Parameter(const ParameterInfo& info);
  Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
            ParamValue defaultValueNormalized = 0.0, int32 stepCount = 0,
            int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
            const TChar* shortTitle = nullptr);
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;
  virtual ~Parameter() = default;

  const ParameterInfo& getInfo() const { return info; }
  ParameterInfo& getInfo() { return info; }
  UnitID getUnitID() const { return info.unitId; }
  void setUnitID(UnitID id) { info.unitId = id; }
  int32 getPrecision() const { return precision; }
  void setPrecision(int32 digits) { precision = digits; }

  // any thread
  virtual ParamValue getNormalized() const { return valueNormalized.load(); }
  // any thread: clamps to 0..1; true when the value changed. A NaN is refused.
  virtual bool setNormalized(ParamValue value);

  // main thread: the plain value printed with getPrecision() decimals.
  virtual void toString(ParamValue valueNormalized, String128 string) const;
  // main thread: reads a plain number; false when the text is not one.
  virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
  // any thread: the identity here; derived classes map to their range.
  virtual ParamValue toPlain(ParamValue valueNormalized) const;
  // any thread
  virtual ParamValue toNormalized(ParamValue plainValue) const;

protected:
  ParameterInfo info{};
  std::atomic<ParamValue> valueNormalized{0.0};
  int32 precision = 4;
};

} // namespace Steinberg::Vst
