/*
 * Turns the command line into EditorOptions, with --verbose picked out first, the rest split by
 * Arguments, and the numbers checked against their ranges.
 */
#include "EditorOptions.h"

#include "Arguments.h"
#include "DefaultPlugin.h"
#include "ToolError.h"

#include <sstream>

namespace tovrel
{

namespace
{

double parseRange(const std::string& text, const char* option, double min, double max)
{
  const double value = parseNumber(text, option);
  // Both ends are allowed: a scale of 0.5 or 4 passes, while 4.1 throws with the option's name and
  // the text as typed.
  if (value < min || value > max)
  {
    std::ostringstream message;
    message << option << " must be from " << min << " to " << max << ", not \"" << text << "\"";
    throw ToolError(message.str());
  }
  return value;
}

} // namespace

EditorOptions parseEditorOptions(const std::vector<std::string>& given)
{
  // --verbose is the one option without a value.
  EditorOptions options;
  // Arguments gets only the options that take a value, so --verbose must be gone before it pairs
  // names with values.
  std::vector<std::string> words;
  for (const auto& word : given)
  {
    if (word == "--verbose")
      options.verbose = true;
    else
      words.push_back(word);
  }
  const Arguments args(words, {"plugin", "scale", "set", "screenshot", "seconds"});
  if (!args.positionals().empty())
    throw ToolError("unexpected argument \"" + args.positionals()[0] + "\"");
  options.plugin = args.value("plugin").value_or(defaultPluginPath());
  options.settings = args.values("set");
  // An option that is not given stays unset instead of getting a default here, so the caller can
  // tell the two apart.
  if (const auto text = args.value("scale"))
    options.scale = static_cast<float>(parseRange(*text, "--scale", 0.5, 4.0));
  if (const auto text = args.value("seconds"))
    options.seconds = parseRange(*text, "--seconds", 0.0, 1e6);
  options.screenshot = args.value("screenshot");
  return options;
}

} // namespace tovrel
