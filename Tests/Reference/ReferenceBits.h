#pragma once

#include <bit>
#include <cstdint>

namespace reference
{

// Bit pattern of a double: comparing these tells -0.0 from 0.0 and accepts equal NaNs, which is
// what "bit for bit" means for audio output.
inline std::uint64_t bitsOf(double v)
{
  return std::bit_cast<std::uint64_t>(v);
}

} // namespace reference
