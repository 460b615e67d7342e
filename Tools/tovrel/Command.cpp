/*
 * Keeps one list of subcommands, sorted by name, which static Registration objects fill, and finds
 * a command in it by exact name.
 */
#include "Command.h"

#include <algorithm>

namespace tovrel
{

namespace
{

std::vector<Command>& registry()
{
  // Built on first use, so a Registration in another source file may run before this file's own
  // statics are initialised.
  static std::vector<Command> commands;
  return commands;
}

} // namespace

Command::Registration::Registration(const Command& command)
{
  auto& commands = registry();
  commands.push_back(command);
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& Command::all()
{
  return registry();
}

const Command* Command::find(std::string_view name)
{
  for (const auto& command : registry())
    if (command.name == name)
      return &command;
  return nullptr;
}

} // namespace tovrel
