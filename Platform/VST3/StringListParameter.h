#pragma once

// A parameter whose values are the entries of a list of texts: normalized value v stands for
// entry min(stepCount, floor(v * (stepCount + 1))), entry i for i / stepCount.

#include "Parameter.h"

#include <string>
#include <vector>

namespace Steinberg::Vst
{

class StringListParameter : public Parameter
{
public:
  explicit StringListParameter(const ParameterInfo& info);
  StringListParameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
                      int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                      UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

  // main thread: appends an entry; the step count becomes the entry count minus one.
  void appendString(const TChar* string);
  // main thread: false for an index out of range.
  bool replaceString(int32 index, const TChar* string);
  int32 getStringCount() const { return static_cast<int32>(strings.size()); }

  // main thread: the entry's text.
  void toString(ParamValue valueNormalized, String128 string) const override;
  // main thread: the entry whose text equals string exactly.
  bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
  // any thread: the entry index.
  ParamValue toPlain(ParamValue valueNormalized) const override;
  // any thread: the index clamped to the list.
  ParamValue toNormalized(ParamValue plainValue) const override;

private:
  std::vector<std::u16string> strings;
};

} // namespace Steinberg::Vst
