#pragma once

// A failure that the user can act on (a file, a name, a value, a plug-in): the command stops,
// its output file is not written, and main prints the message as one line.

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tovrel
{

class ToolError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// The message for a system call that failed just now: what, then errno's text.
inline std::string systemError(const std::string& what)
{
  return what + ": " + std::strerror(errno);
}

} // namespace tovrel
