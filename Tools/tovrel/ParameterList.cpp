#include "ParameterList.h"

#include "Arguments.h"
#include "ToolError.h"
#include "Utf16.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

std::string plainText(double value)
{
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

// Some plug-ins pad their names and units with spaces; users type them without.
std::string trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

ParameterList::ParameterList(IEditController& controller) : edit(controller)
{
  const int32 count = edit.getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    ParameterEntry entry;
    if (edit.getParameterInfo(i, entry.info) != kResultOk)
      continue;
    entry.title = trimmed(toUtf8(entry.info.title, 128));
    entry.units = trimmed(toUtf8(entry.info.units, 128));
    entry.minPlain = edit.normalizedParamToPlain(entry.info.id, 0.0);
    entry.maxPlain = edit.normalizedParamToPlain(entry.info.id, 1.0);
    list.push_back(std::move(entry));
  }
}

const ParameterEntry& ParameterList::find(std::string_view name) const
{
  const ParameterEntry* found = nullptr;
  for (const auto& entry : list)
  {
    if (entry.title != name)
      continue;
    // A host's own bypass parameter may share its title with one of the plug-in's.
    if (!found || (found->info.flags & ParameterInfo::kIsBypass))
      found = &entry;
  }
  if (!found && !name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
  {
    for (const auto& entry : list)
      if (std::to_string(entry.info.id) == name)
        found = &entry;
  }
  if (found)
    return *found;

  std::string known;
  for (const auto& entry : list)
  {
    if (entry.title.empty())
      continue;
    if (!known.empty())
      known += ", ";
    known += "\"" + entry.title + "\"";
  }
  throw ToolError("unknown parameter \"" + std::string(name) +
                  "\"; known: " + (known.empty() ? "none" : known));
}

double ParameterList::normalizedFor(const ParameterEntry& entry, double plain) const
{
  if (entry.info.flags & ParameterInfo::kIsReadOnly)
    throw ToolError("parameter \"" + entry.title + "\" is read-only");
  const double low = std::min(entry.minPlain, entry.maxPlain);
  const double high = std::max(entry.minPlain, entry.maxPlain);
  // The plug-in computes the ends with its own arithmetic; allow for its last bits.
  const double slack = (high - low) * 1e-9;
  if (!(plain >= low - slack && plain <= high + slack))
    throw ToolError("value " + plainText(plain) + " of \"" + entry.title + "\" is out of range " +
                    plainText(low) + " to " + plainText(high) +
                    (entry.units.empty() ? "" : " " + entry.units));
  return std::clamp(edit.plainParamToNormalized(entry.info.id, plain), 0.0, 1.0);
}

std::string ParameterList::text(const ParameterEntry& entry, double normalized) const
{
  String128 string{};
  if (edit.getParamStringByValue(entry.info.id, normalized, string) != kResultOk)
    return "";
  return toUtf8(string, 128);
}

std::vector<ParameterChange>
ParameterList::parseSettings(const std::vector<std::string>& settings) const
{
  std::vector<ParameterChange> changes;
  for (const auto& setting : settings)
  {
    const auto equals = setting.rfind('=');
    if (equals == std::string::npos || equals == 0)
      throw ToolError("--set needs NAME=VALUE, not \"" + setting + "\"");
    const ParameterEntry& entry = find(setting.substr(0, equals));
    const double plain =
        parseNumber(setting.substr(equals + 1), "value of \"" + entry.title + "\"");
    changes.push_back({entry.info.id, normalizedFor(entry, plain)});
  }
  return changes;
}

} // namespace tovrel
