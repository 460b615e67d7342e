#pragma once

// Vector lanes for kernels written once and compiled per instruction set: a kernel is a template
// over one of the lane types below, marked kInline, and each instance is called from a small
// function with the GCC target attribute of its set, where the generic vector operations become
// that set's instructions. Every operation works lane by lane, so a lane computes exactly what
// the scalar code computes in the same order (the build forbids contraction into fused
// multiply-adds).

// Vector values cross only inline functions, which have no calling convention of their own; a
// file of kernels turns GCC's note on the vector calling convention off for the same reason.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#define TOVREL_SIMD_INLINE inline __attribute__((always_inline))

namespace simd
{

// The instruction sets the kernels run on; Scalar is the plain loop.
enum class Isa
{
  Scalar,
  Sse2,
  Avx2,
  Avx512
};

// The widest set this processor runs. Main thread or audio thread; no allocation.
Isa bestIsa();

// W doubles in one register, and the lane masks that comparisons give.
template <class Vector, class Mask, int W>
struct Lanes
{
  using V = Vector;
  using M = Mask;
  static constexpr int width = W;

  static TOVREL_SIMD_INLINE V load(const double* p)
  {
    V v;
    __builtin_memcpy(&v, p, sizeof v); // unaligned
    return v;
  }
  static TOVREL_SIMD_INLINE void store(double* p, const V& v) { __builtin_memcpy(p, &v, sizeof v); }
  static TOVREL_SIMD_INLINE V broadcast(double x) { return V{} + x; }
  // Whether every lane of m is set.
  static TOVREL_SIMD_INLINE bool all(const M& m)
  {
    long long lanes[W];
    __builtin_memcpy(lanes, &m, sizeof lanes);
    long long every = -1;
    for (int i = 0; i < W; ++i)
      every &= lanes[i];
    return every != 0;
  }
};

typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));
typedef long long Mask2 __attribute__((vector_size(16)));
typedef long long Mask4 __attribute__((vector_size(32)));
typedef long long Mask8 __attribute__((vector_size(64)));

using Sse2 = Lanes<Double2, Mask2, 2>;
using Avx2 = Lanes<Double4, Mask4, 4>;   // in functions with target("avx2")
using Avx512 = Lanes<Double8, Mask8, 8>; // in functions with target("avx512f")

} // namespace simd

#pragma GCC diagnostic pop
