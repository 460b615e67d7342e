/*
 * Turns the command line words into a ScreenshotOptions, or into an error message at the first
 * word that does not fit. Parse starts from the defaults and walks the words once, each option
 * taking the word after it as its value.
 */
#include "ScreenshotOptions.h"

#include <cmath>
#include <cstdlib>

const char* ScreenshotOptions::Usage()
{
  return "usage: tovrel_screenshot --screenshot OUT.png [--scale S] [--set NAME=VALUE ...]\n"
         "  --scale S         pixels per panel point, 0.5 to 4 (default 1)\n"
         "  --set NAME=VALUE  a parameter by name (\"Meter\" for the needle), in its own units\n"
         "                    or as one of its display texts\n";
}

bool ScreenshotOptions::Parse(const std::vector<std::string>& args, ScreenshotOptions& options,
                              std::string& error)
{
  options = ScreenshotOptions();
  for (size_t i = 0; i < args.size(); i++)
  {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h")
    {
      // Help ends parsing at once, so it succeeds without an output path and later words go
      // unchecked.
      options.help = true;
      return true;
    }
    const bool takesValue = arg == "--screenshot" || arg == "--scale" || arg == "--set";
    if (!takesValue)
    {
      error = "unknown argument \"" + arg + "\"";
      return false;
    }
    if (i + 1 >= args.size())
    {
      error = arg + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (arg == "--screenshot")
    {
      options.output = value;
    }
    else if (arg == "--scale")
    {
      char* end = nullptr;
      const float scale = std::strtof(value.c_str(), &end);
      // An empty value needs its own test, since strtof would leave end on the terminator as after
      // a full match. NaN passes both range comparisons, hence isfinite.
      if (value.empty() || *end != '\0' || !std::isfinite(scale) || scale < kMinScale ||
          scale > kMaxScale)
      {
        error = "--scale takes a number from 0.5 to 4, not \"" + value + "\"";
        return false;
      }
      options.scale = scale;
    }
    else
    {
      // Splits at the first '=', so "A=b=c" sets A to "b=c". An empty value is let through, an
      // empty name is not.
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0)
      {
        error = "--set takes NAME=VALUE, not \"" + value + "\"";
        return false;
      }
      options.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }
  }
  if (options.output.empty())
  {
    error = "--screenshot OUT.png is required";
    return false;
  }
  return true;
}
