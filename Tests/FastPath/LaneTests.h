#pragma once

// What the tests of the lane kernels share: the instruction sets this processor runs, their
// names, and equality of bits.

#include "SimdLanes.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace fastpath
{

inline std::vector<simd::Isa> Isas()
{
  std::vector<simd::Isa> all = {simd::Isa::Scalar, simd::Isa::Sse2};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    all.push_back(simd::Isa::Avx2);
  if (__builtin_cpu_supports("avx512f"))
    all.push_back(simd::Isa::Avx512);
  return all;
}

inline const char* Name(simd::Isa isa)
{
  switch (isa)
  {
  case simd::Isa::Scalar:
    return "scalar";
  case simd::Isa::Sse2:
    return "SSE2";
  case simd::Isa::Avx2:
    return "AVX2";
  case simd::Isa::Avx512:
    return "AVX-512";
  }
  return "?";
}

inline bool SameBits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace fastpath
