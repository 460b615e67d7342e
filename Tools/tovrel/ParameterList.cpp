/*
 * Reads the controller's parameters once into a list and turns settings typed as NAME=VALUE into
 * normalised changes. For each setting parseSettings splits the text, find resolves the name to an
 * entry by title or id, and normalizedFor checks the plain value against range and steps.
 * Conversions and texts still go to the controller, so it has to outlive the list. Unknown or
 * ambiguous names and values that do not fit end in a ToolError.
 */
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
  // Ten significant digits instead of the stream's default six, so that 44100.25 appears in full.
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
    // The plain values at both ends of the normalised range; a parameter may run downwards, so
    // minPlain can exceed maxPlain.
    entry.minPlain = edit.normalizedParamToPlain(entry.info.id, 0.0);
    entry.maxPlain = edit.normalizedParamToPlain(entry.info.id, 1.0);
    list.push_back(std::move(entry));
  }
}

// Titles match exactly, case included, and take precedence over ids: "12" finds a parameter titled
// 12 before the one with id 12.
const ParameterEntry& ParameterList::find(std::string_view name) const
{
  std::vector<const ParameterEntry*> titled;
  for (const auto& entry : list)
    if (entry.title == name)
      titled.push_back(&entry);
  // Which of them the user means only the user knows: a host's bypass may share its title with
  // one of the plug-in's own, and 1 means the opposite for the two.
  if (titled.size() > 1)
  {
    std::string which;
    for (size_t i = 0; i < titled.size(); ++i)
    {
      const ParameterEntry& entry = *titled[i];
      // Three matches are joined as "A, B and C".
      which += i == 0 ? "" : i + 1 == titled.size() ? " and " : ", ";
      which += "id " + std::to_string(entry.info.id) + " (" + meaningOfOne(entry) + ")";
    }
    throw ToolError("\"" + std::string(name) + "\" names " + std::to_string(titled.size()) +
                    " parameters: " + which + "; name one by its id, as in --set " +
                    std::to_string(titled.back()->info.id) + "=1");
  }
  if (titled.size() == 1)
    return *titled.front();
  // Ids are compared as text, so "007" does not find id 7 and a long run of digits cannot
  // overflow.
  if (!name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
  {
    for (const auto& entry : list)
      if (std::to_string(entry.info.id) == name)
        return entry;
  }

  std::string known;
  for (const auto& entry : list)
  {
    if (entry.title.empty())
      continue;
    if (!known.empty())
      known += ", ";
    known += "\"" + entry.title + "\" (" + std::to_string(entry.info.id) + ")";
  }
  throw ToolError("unknown parameter \"" + std::string(name) +
                  "\"; known: " + (known.empty() ? "none" : known));
}

std::string ParameterList::meaningOfOne(const ParameterEntry& entry) const
{
  const double low = std::min(entry.minPlain, entry.maxPlain);
  const double high = std::max(entry.minPlain, entry.maxPlain);
  // With 1 outside the range there is no text for it, so the range itself tells the parameters
  // apart.
  if (!(low <= 1.0 && 1.0 <= high))
    return "from " + plainText(low) + " to " + plainText(high);
  const double normalized = std::clamp(edit.plainParamToNormalized(entry.info.id, 1.0), 0.0, 1.0);
  std::string meaning = "1 = \"" + text(entry, normalized) + "\"";
  if (entry.info.flags & ParameterInfo::kIsBypass)
    meaning += ", the host's bypass: the plug-in bypassed";
  else if (std::fabs(normalized - entry.info.defaultNormalizedValue) < 1e-9)
    meaning += ", its default";
  return meaning;
}

double ParameterList::normalizedFor(const ParameterEntry& entry, double plain) const
{
  if (entry.info.flags & ParameterInfo::kIsReadOnly)
    throw ToolError("parameter \"" + entry.title + "\" is read-only");
  const double low = std::min(entry.minPlain, entry.maxPlain);
  const double high = std::max(entry.minPlain, entry.maxPlain);
  // The plug-in computes the ends with its own arithmetic; allow for its last bits.
  const double slack = (high - low) * 1e-9;
  // The negated test also refuses NaN, which fails both comparisons.
  if (!(plain >= low - slack && plain <= high + slack))
    throw ToolError("value " + plainText(plain) + " of \"" + entry.title + "\" is out of range " +
                    plainText(low) + " to " + plainText(high) +
                    (entry.units.empty() ? "" : " " + entry.units));
  const double normalized = std::clamp(edit.plainParamToNormalized(entry.info.id, plain), 0.0, 1.0);
  const int32 steps = entry.info.stepCount;
  // A step count of 0 means a continuous parameter; returning here also keeps the divisions by
  // steps below from dividing by zero.
  if (steps <= 0)
    return normalized;
  // A stepped parameter takes only its steps; the plug-in would round anything in between.
  const double step = std::round(normalized * steps);
  // With a linear range of 0 to 10 and 4 steps, 5.1 normalises to 0.51, rounds to step 2 and comes
  // back as 5; the difference of 0.1 exceeds the tolerance of 0.0000025, so it is refused. 5
  // itself returns 2 / 4 = 0.5.
  const double stepPlain = edit.normalizedParamToPlain(entry.info.id, step / steps);
  if (std::fabs(plain - stepPlain) > 1e-6 * (high - low) / steps)
  {
    std::string values;
    // A count of steps means steps + 1 values, so up to 11 are spelled out.
    if (steps <= 10)
      for (int32 k = 0; k <= steps; ++k)
        values += (k == 0       ? ""
                   : k == steps ? " or "
                                : ", ") +
                  plainText(edit.normalizedParamToPlain(entry.info.id, double(k) / steps));
    else
      values = "one of its " + std::to_string(steps + 1) + " steps from " + plainText(low) +
               " to " + plainText(high);
    throw ToolError("value " + plainText(plain) + " of \"" + entry.title +
                    "\" lies between its steps: it takes " + values);
  }
  // The exact step, free of the rounding in the plug-in's own conversion.
  return step / steps;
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
    // The last equals sign splits, so a title may contain one: "A=B=0.5" sets "A=B" to 0.5.
    const auto equals = setting.rfind('=');
    if (equals == std::string::npos || equals == 0)
      throw ToolError("--set needs NAME=VALUE, not \"" + setting + "\"");
    const ParameterEntry& entry = find(setting.substr(0, equals));
    const double plain =
        parseNumber(setting.substr(equals + 1), "value of \"" + entry.title + "\"");
    // Changes keep the order typed, and a parameter named twice gets two entries.
    changes.push_back({entry.info.id, normalizedFor(entry, plain)});
  }
  return changes;
}

} // namespace tovrel
