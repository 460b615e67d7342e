#pragma once

// The words after a subcommand's name: options ("--name VALUE" or "--name=VALUE"; an option may
// be given several times) and positional words in order. "--" ends the options, so that a file
// whose name starts with "--" can still be named.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel
{

class Arguments
{
public:
  // Throws ToolError for an option not among valued, or one that lacks its value.
  Arguments(const std::vector<std::string>& words, std::set<std::string, std::less<>> valued);

  const std::vector<std::string>& positionals() const { return positional; }
  // The last value given for the option, if any.
  std::optional<std::string> value(std::string_view name) const;
  // Every value given for the option, in order.
  std::vector<std::string> values(std::string_view name) const;

private:
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
};

// A whole number from min to max, or ToolError naming what it is for.
long parseWholeNumber(std::string_view text, std::string_view what, long min, long max);
// A finite number in decimal notation ("-12", "0.5", "1e-3"), or ToolError naming what it is
// for.
double parseNumber(std::string_view text, std::string_view what);

} // namespace tovrel
