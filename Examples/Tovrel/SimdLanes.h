#pragma once

// Vector lanes for kernels written once and compiled per instruction set: a kernel is a template
// over one of the lane types below, marked TOVREL_SIMD_INLINE, and each instance is called from
// a small function with the GCC target attribute of its set, into which it is inlined and where
// the generic vector operations become that set's instructions. Every operation works lane by
// lane, so a lane computes exactly what the scalar code computes in the same order (the build
// forbids contraction into fused multiply-adds).

#include <immintrin.h>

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

typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));
typedef long long Mask2 __attribute__((vector_size(16)));
typedef long long Mask4 __attribute__((vector_size(32)));
typedef long long Mask8 __attribute__((vector_size(64)));

// |x| of a double and of each lane of a register: the sign bits cleared.
inline double magnitude(double x)
{
  return __builtin_fabs(x);
}
TOVREL_SIMD_INLINE Double2 magnitude(Double2 x)
{
  return (Double2)((Mask2)x & 0x7fffffffffffffffLL);
}
TOVREL_SIMD_INLINE Double4 magnitude(const Double4& x)
{
  return (Double4)((Mask4)x & 0x7fffffffffffffffLL);
}
TOVREL_SIMD_INLINE Double8 magnitude(const Double8& x)
{
  return (Double8)((Mask8)x & 0x7fffffffffffffffLL);
}

// W doubles in one register: the operators of GCC's vector types for the arithmetic, these for
// memory, constants, comparisons (false for NaN) and choices.
template <class Vector, int W>
struct LaneMemory
{
  using V = Vector;
  static constexpr int width = W;

  static TOVREL_SIMD_INLINE V load(const double* p)
  {
    V v;
    __builtin_memcpy(&v, p, sizeof v); // unaligned
    return v;
  }
  static TOVREL_SIMD_INLINE void store(double* p, const V& v) { __builtin_memcpy(p, &v, sizeof v); }
  static TOVREL_SIMD_INLINE V broadcast(double x) { return V{} + x; }
};

// Comparisons as masks of all-ones and all-zeros lanes, which SSE2 and AVX have natively.
template <class Vector, class Mask, int W>
struct Lanes : LaneMemory<Vector, W>
{
  using V = Vector;
  using M = Mask;

  static TOVREL_SIMD_INLINE M less(const V& a, const V& b) { return a < b; }
  static TOVREL_SIMD_INLINE M lessEqual(const V& a, const V& b) { return a <= b; }
  static TOVREL_SIMD_INLINE M both(const M& a, const M& b) { return a & b; }
  // a where m is set, b elsewhere.
  static TOVREL_SIMD_INLINE V select(const M& m, const V& a, const V& b)
  {
    return (V)(((M)a & m) | ((M)b & ~m));
  }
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

using Sse2 = Lanes<Double2, Mask2, 2>;
using Avx2 = Lanes<Double4, Mask4, 4>; // in functions with target("avx2")

// AVX-512 compares into mask registers, which GCC's vector types do not reach: these use the
// intrinsics. They are inline but not forced, since they carry their target: they are inlined
// once the kernel that calls them sits in a function with target("avx512f").
struct Avx512 : LaneMemory<Double8, 8>
{
  using M = __mmask8;

  __attribute__((target("avx512f"))) static inline M less(const V& a, const V& b)
  {
    return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ);
  }
  __attribute__((target("avx512f"))) static inline M lessEqual(const V& a, const V& b)
  {
    return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ);
  }
  static TOVREL_SIMD_INLINE M both(M a, M b) { return a & b; }
  static TOVREL_SIMD_INLINE V select(M m, const V& a, const V& b)
  {
    V chosen;
    blend(m, a, b, chosen);
    return chosen;
  }
  // The choice itself, which takes and gives its vectors by reference: a function without the
  // target's registers may call it without a vector crossing a calling convention.
  __attribute__((target("avx512f"))) static inline void blend(M m, const V& a, const V& b,
                                                              V& chosen)
  {
    chosen = _mm512_mask_blend_pd(m, b, a);
  }
  static TOVREL_SIMD_INLINE bool all(M m) { return m == 0xff; }
};

} // namespace simd

#pragma GCC diagnostic pop
