#pragma once

#include <bit>
#include <cstdint>

// Bit pattern of a double, so that comparisons tell -0.0 from 0.0 and accept equal NaNs.
inline std::uint64_t bits(double v)
{
  return std::bit_cast<std::uint64_t>(v);
}
