#pragma once

// A failure that the user can act on (a file, a name, a value, a plug-in): the command stops,
// its output file is not written, and main prints the message as one line.

#include <stdexcept>

namespace tovrel
{

class ToolError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

} // namespace tovrel
