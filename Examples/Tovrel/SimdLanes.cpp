#include "SimdLanes.h"

namespace simd
{

Isa bestIsa()
{
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
    return Isa::Avx512;
  return __builtin_cpu_supports("avx2") ? Isa::Avx2 : Isa::Sse2; // SSE2 is part of x86-64
}

} // namespace simd
