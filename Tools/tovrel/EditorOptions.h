#pragma once

// What "tovrel editor" is asked to do, from its command line.

#include <optional>
#include <string>
#include <vector>

namespace tovrel
{

struct EditorOptions
{
  std::string plugin;
  std::vector<std::string> settings;
  std::optional<float> scale;
  std::optional<double> seconds;
  std::optional<std::string> screenshot;
  bool verbose = false;
};

// The words after "editor"; throws ToolError for an unknown word or a value out of range.
EditorOptions parseEditorOptions(const std::vector<std::string>& given);

} // namespace tovrel
