#pragma once

// A subcommand of tovrel ("process", "info", ...). Each lives in a file of its own and adds
// itself to the list with a static Command::Registration, so that a new subcommand is one new
// source file in the tool's CMakeLists.txt.

#include <string>
#include <string_view>
#include <vector>

namespace tovrel
{

struct Command
{
  std::string_view name;
  std::string_view usage; // the synopsis and option lines shown by "tovrel help"
  // The words after the subcommand's name; the exit code. Throws ToolError on failure.
  int (*run)(const std::vector<std::string>& words);

  struct Registration
  {
    explicit Registration(const Command& command);
  };

  // Every registered command, in the order of their names.
  static const std::vector<Command>& all();
  static const Command* find(std::string_view name);
};

} // namespace tovrel
