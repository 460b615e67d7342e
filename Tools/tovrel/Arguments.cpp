/*
 * Sorts a subcommand's words into options and positionals, and turns option texts into checked
 * numbers. The constructor does all the sorting, keeping options as name and text pairs in the
 * order given; the lookups scan that list, and the parse functions work on any text. Bad input
 * surfaces as a ToolError.
 */
#include "Arguments.h"

#include "ToolError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tovrel
{

namespace
{

// Decimal notation: [+-] digits [. digits] [e [+-] digits], with a digit before or after the
// point. strtod alone would also take "0x10", "inf", "nan" and leading blanks.
bool isDecimal(const std::string& text)
{
  // at moves forward only, shared by both lambdas. "-.5e3" passes: sign, no digits, point, one
  // digit, exponent. "1e" fails for want of exponent digits.
  size_t at = 0;
  const auto digits = [&]
  {
    const size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at - from;
  };
  const auto sign = [&]
  {
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
      ++at;
  };
  sign();
  size_t mantissa = digits();
  if (at < text.size() && text[at] == '.')
  {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0)
    return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
  {
    ++at;
    sign();
    if (digits() == 0)
      return false;
  }
  return at == text.size();
}

} // namespace

Arguments::Arguments(const std::vector<std::string>& words,
                     std::set<std::string, std::less<>> valued)
{
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i)
  {
    const std::string& word = words[i];
    // Words such as "-12" or "-" lack the "--" prefix and count as positional. Only the first bare
    // "--" is dropped; a later one is kept as a positional.
    if (optionsEnded || word.size() < 3 || word.compare(0, 2, "--") != 0)
    {
      if (!optionsEnded && word == "--")
        optionsEnded = true;
      else
        positional.push_back(word);
      continue;
    }
    const auto equals = word.find('=');
    // For "--rate=5" equals is 6, so four characters from index 2 give "rate". Without '=' the
    // count is npos, which takes the rest of the word.
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    if (!valued.contains(name))
      throw ToolError("unknown option --" + name);
    if (equals != std::string::npos)
    {
      options.emplace_back(name, word.substr(equals + 1));
    }
    else
    {
      if (i + 1 >= words.size())
        throw ToolError("option --" + name + " needs a value");
      // The next word is taken whatever it looks like, even one starting with "--".
      options.emplace_back(name, words[++i]);
    }
  }
}

std::optional<std::string> Arguments::value(std::string_view name) const
{
  std::optional<std::string> found;
  for (const auto& [key, text] : options)
    if (key == name)
      found = text;
  return found;
}

std::vector<std::string> Arguments::values(std::string_view name) const
{
  std::vector<std::string> found;
  for (const auto& [key, text] : options)
    if (key == name)
      found.push_back(text);
  return found;
}

long parseWholeNumber(std::string_view text, std::string_view what, long min, long max)
{
  const std::string copy(text);
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so a stale ERANGE would refuse
  // a good number.
  errno = 0;
  const long value = copy.empty() ? 0 : std::strtol(copy.c_str(), &end, 10);
  if (copy.empty() || *end != '\0' || errno == ERANGE || value < min || value > max)
    throw ToolError(std::string(what) + " must be a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max) + ", not \"" + copy + "\"");
  return value;
}

double parseNumber(std::string_view text, std::string_view what)
{
  const std::string copy(text);
  errno = 0;
  // NAN stands for a failed syntax check, so the test below refuses it together with overflow such
  // as "1e999".
  const double value = isDecimal(copy) ? std::strtod(copy.c_str(), nullptr) : NAN;
  if (errno == ERANGE || !std::isfinite(value))
    throw ToolError(std::string(what) + ": \"" + copy + "\" is not a decimal number");
  return value;
}

} // namespace tovrel
