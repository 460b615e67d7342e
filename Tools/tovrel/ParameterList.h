#pragma once

// The parameters as the host sees them through the edit controller: titles, units, steps,
// defaults, flags, and each one's range of plain values. Users name a parameter by its title
// and give it a plain value; this turns that into the normalised value that VST3 carries.

#include "IEditController.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovrel
{

// A parameter set to a normalised value, as it travels to the processor.
struct ParameterChange
{
  Steinberg::Vst::ParamID id;
  Steinberg::Vst::ParamValue normalized;
};

struct ParameterEntry
{
  Steinberg::Vst::ParameterInfo info;
  std::string title; // without the padding spaces that some plug-ins add
  std::string units;
  double minPlain = 0.0; // the plain value of normalised 0
  double maxPlain = 1.0; // the plain value of normalised 1
};

class ParameterList
{
public:
  explicit ParameterList(Steinberg::Vst::IEditController& controller);

  const std::vector<ParameterEntry>& entries() const { return list; }

  // The parameter with that title (or, failing that, that numeric id). Throws ToolError listing
  // the known titles with their ids, or, for a title that several parameters have, naming
  // their ids and what 1 means for each.
  const ParameterEntry& find(std::string_view name) const;
  // The normalised value of a plain value; throws ToolError when the value lies outside the
  // parameter's range or the parameter is read-only.
  double normalizedFor(const ParameterEntry& entry, double plain) const;
  // "--set NAME=VALUE" options, each turned into a change; throws ToolError for a malformed
  // setting, an unknown name or a value out of range.
  std::vector<ParameterChange> parseSettings(const std::vector<std::string>& settings) const;
  // The plug-in's text for a normalised value, as a host would show it.
  std::string text(const ParameterEntry& entry, double normalized) const;

private:
  // "1 = \"on\", the host's bypass: ...", "1 = \"1\", its default", or the range without 1.
  std::string meaningOfOne(const ParameterEntry& entry) const;

  Steinberg::Vst::IEditController& edit;
  std::vector<ParameterEntry> list;
};

} // namespace tovrel
