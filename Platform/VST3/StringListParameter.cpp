/*
 * Maps the normalized range onto a list of strings, with the index of a string as its plain value.
 * appendString keeps info.stepCount at one less than the number of strings, and both mappings
 * depend on that count. Appending therefore shifts the normalized value of existing entries: with
 * two strings index 1 is 1.0, with three it is 0.5.
 */
#include "StringListParameter.h"

#include "UString.h"

#include <algorithm>
#include <cmath>

namespace Steinberg::Vst
{

StringListParameter::StringListParameter(const ParameterInfo& paramInfo) : Parameter(paramInfo)
{
  // Replaces whatever count the caller gave; -1 stands for an empty list until the first append.
  info.stepCount = -1;
}

StringListParameter::StringListParameter(const TChar* title, ParamID tag, const TChar* units,
                                         int32 flags, UnitID unitID, const TChar* shortTitle)
    : Parameter(title, tag, units, 0.0, -1, flags, unitID, shortTitle)
{
}

void StringListParameter::appendString(const TChar* string)
{
  strings.emplace_back(string ? string : u"");
  info.stepCount = static_cast<int32>(strings.size()) - 1;
}

bool StringListParameter::replaceString(int32 index, const TChar* string)
{
  if (index < 0 || index >= getStringCount())
    return false;
  strings[static_cast<size_t>(index)] = string ? string : u"";
  return true;
}

void StringListParameter::toString(ParamValue normalized, String128 string) const
{
  // An empty list also yields index 0, so the range check is what turns it into empty text.
  const auto index = static_cast<int32>(toPlain(normalized));
  const bool known = index >= 0 && index < getStringCount();
  UString(string, 128).assign(known ? strings[static_cast<size_t>(index)].c_str() : u"");
}

bool StringListParameter::fromString(const TChar* string, ParamValue& normalized) const
{
  if (!string)
    return false;
  for (int32 i = 0; i < getStringCount(); ++i)
  {
    // The whole text must match; of equal strings the first one wins.
    if (strings[static_cast<size_t>(i)] == string)
    {
      normalized = toNormalized(i);
      return true;
    }
  }
  return false;
}

ParamValue StringListParameter::toPlain(ParamValue normalized) const
{
  if (info.stepCount <= 0 || std::isnan(normalized))
    return 0.0;
  const double v = std::clamp(normalized, 0.0, 1.0);
  // Cuts the range into equal parts, one for each string. With three strings 0.5 gives floor(1.5)
  // = 1, while 1.0 gives 3, which the minimum brings back to the last index, 2.
  return std::min<double>(info.stepCount, std::floor(v * (info.stepCount + 1)));
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const
{
  // A single string has a step count of 0, which must not reach the division below.
  if (info.stepCount <= 0 || std::isnan(plain))
    return 0.0;
  return std::clamp(plain, 0.0, static_cast<double>(info.stepCount)) / info.stepCount;
}

} // namespace Steinberg::Vst
