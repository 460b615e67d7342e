#pragma once

// A warning on standard error, one line: something the user should know of, which does not stop
// the command ("tovrel process: warning: ...").

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel
{

void warn(std::string_view command, const std::string& text);

// "1 sample", "3 samples".
std::string counted(uint64_t count, std::string_view thing);

} // namespace tovrel
