/*
 * Prints warnings to standard error and puts counts into words.
 */
#include "Warning.h"

#include <cstdio>

namespace tovrel
{

void warn(std::string_view command, const std::string& text)
{
  // The precision bounds command, which need not end in a zero.
  std::fprintf(stderr, "tovrel %.*s: warning: %s\n", static_cast<int>(command.size()),
               command.data(), text.c_str());
}

std::string counted(uint64_t count, std::string_view thing)
{
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

} // namespace tovrel
