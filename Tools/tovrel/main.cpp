// tovrel: a command-line VST3 host for Tovrel (and any other VST3 effect).

#include "Command.h"
#include "Interruption.h"
#include "ToolError.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace
{

void printUsage(std::FILE* to)
{
  std::fprintf(to, "usage: tovrel COMMAND [ARGUMENTS]\n");
  for (const auto& command : tovrel::Command::all())
    std::fprintf(to, "\n%.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
}

// A message on one line, whatever the plug-in or the system put into it.
std::string oneLine(std::string text)
{
  for (char& c : text)
    if (c == '\n' || c == '\r')
      c = ' ';
  return text;
}

} // namespace

int main(int argc, char** argv)
{
  const std::string name = argc > 1 ? argv[1] : "";
  if (name == "help" || name == "--help" || name == "-h")
  {
    printUsage(stdout);
    return 0;
  }
  const tovrel::Command* command = tovrel::Command::find(name);
  if (!command)
  {
    if (name.empty())
      std::fprintf(stderr, "tovrel: no command given (try \"tovrel help\")\n");
    else
      std::fprintf(stderr, "tovrel: unknown command \"%s\" (try \"tovrel help\")\n", name.c_str());
    return 2;
  }
  const std::vector<std::string> words(argv + 2, argv + argc);
  for (const auto& word : words)
  {
    if (word == "--")
      break;
    if (word == "--help" || word == "-h")
    {
      std::printf("%.*s\n", static_cast<int>(command->usage.size()), command->usage.data());
      return 0;
    }
  }
  try
  {
    return command->run(words);
  }
  catch (const tovrel::ToolError& error)
  {
    std::fprintf(stderr, "tovrel %s: %s\n", name.c_str(), oneLine(error.what()).c_str());
    // As a shell reports a command that a signal ended.
    if (tovrel::Interruption::requested())
      return 128 + tovrel::Interruption::signalNumber();
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "tovrel %s: internal error: %s\n", name.c_str(),
                 oneLine(error.what()).c_str());
  }
  return 1;
}
