#include "VectorMath.h"

#include <math.h> // the C functions, whose addresses the routines take

#include <cmath>
#include <limits>

// The lane kernels pass vectors only between inline functions (see SimdLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

// libmvec's variants for two, four and eight lanes (the vector function ABI's names for SSE4,
// AVX2 and AVX-512; each runs on any processor with that set, the SSE one on plain SSE2 too).
extern "C"
{
  simd::Double2 _ZGVbN2v_log(simd::Double2);
  simd::Double4 _ZGVdN4v_log(simd::Double4);
  simd::Double8 _ZGVeN8v_log(simd::Double8);
  simd::Double2 _ZGVbN2v_exp(simd::Double2);
  simd::Double4 _ZGVdN4v_exp(simd::Double4);
  simd::Double8 _ZGVeN8v_exp(simd::Double8);
  simd::Double2 _ZGVbN2v_tan(simd::Double2);
  simd::Double4 _ZGVdN4v_tan(simd::Double4);
  simd::Double8 _ZGVeN8v_tan(simd::Double8);
}

namespace vectormath
{
namespace
{

using simd::Isa;

// A function's calls: the scalar one and the vector ones by width.
template <double (*Scalar)(double), simd::Double2 (*Vector2)(simd::Double2),
          simd::Double4 (*Vector4)(simd::Double4), simd::Double8 (*Vector8)(simd::Double8)>
struct Calls
{
  static double scalar(double x) { return Scalar(x); }
  static TOVREL_SIMD_INLINE simd::Double2 vector(simd::Double2 x) { return Vector2(x); }
  static TOVREL_SIMD_INLINE simd::Double4 vector(const simd::Double4& x) { return Vector4(x); }
  static TOVREL_SIMD_INLINE simd::Double8 vector(const simd::Double8& x) { return Vector8(x); }
};

// Each function: its calls, the range [lo, hi] in which the vector result is used, and a value in
// that range for the lanes past the last argument.
struct Log : Calls<::log, _ZGVbN2v_log, _ZGVdN4v_log, _ZGVeN8v_log>
{
  static constexpr double lo = std::numeric_limits<double>::min(); // 0, subnormals: scalar
  static constexpr double hi = std::numeric_limits<double>::max();
  static constexpr double pad = 1.0;
};

struct Exp : Calls<::exp, _ZGVbN2v_exp, _ZGVdN4v_exp, _ZGVeN8v_exp>
{
  static constexpr double lo = -708.0; // below, the result is subnormal or 0
  static constexpr double hi = 709.0;  // above, it is near or past the overflow
  static constexpr double pad = 0.0;
};

struct Tan : Calls<::tan, _ZGVbN2v_tan, _ZGVdN4v_tan, _ZGVeN8v_tan>
{
  static constexpr double lo = -0x1p30;
  static constexpr double hi = 0x1p30;
  static constexpr double pad = 0.0;
};

template <class F>
bool inRange(double x)
{
  return x >= F::lo && x <= F::hi; // false for NaN
}

// y = F(x) a register at a time; lanes out of range, and a batch's last values, are put right
// one by one.
template <class L, class F>
TOVREL_SIMD_INLINE void mapLanes(const double* x, double* y, int n)
{
  constexpr int W = L::width;
  int i = 0;
  for (; i + W <= n; i += W)
  {
    const typename L::V v = L::load(x + i);
    const typename L::M ok =
        L::both(L::lessEqual(L::broadcast(F::lo), v), L::lessEqual(v, L::broadcast(F::hi)));
    L::store(y + i, F::vector(v));
    if (!L::all(ok))
    {
      double lanes[W]; // x itself may have been overwritten: y may be x
      L::store(lanes, v);
      for (int k = 0; k < W; ++k)
        if (!inRange<F>(lanes[k]))
          y[i + k] = F::scalar(lanes[k]);
    }
  }
  if (i < n)
  {
    double in[W];
    double out[W];
    for (int k = 0; k < W; ++k)
      in[k] = i + k < n ? x[i + k] : F::pad;
    L::store(out, F::vector(L::load(in)));
    for (int k = 0; i + k < n; ++k)
      y[i + k] = inRange<F>(in[k]) ? out[k] : F::scalar(in[k]);
  }
}

template <class F>
void mapSse2(const double* x, double* y, int n)
{
  mapLanes<simd::Sse2, F>(x, y, n);
}

template <class F>
__attribute__((target("avx2"))) void mapAvx2(const double* x, double* y, int n)
{
  mapLanes<simd::Avx2, F>(x, y, n);
}

template <class F>
__attribute__((target("avx512f"))) void mapAvx512(const double* x, double* y, int n)
{
  mapLanes<simd::Avx512, F>(x, y, n);
}

template <class F>
void map(const double* x, double* y, int n, Isa isa)
{
  switch (isa)
  {
  case Isa::Avx512:
    mapAvx512<F>(x, y, n);
    return;
  case Isa::Avx2:
    mapAvx2<F>(x, y, n);
    return;
  case Isa::Sse2:
    mapSse2<F>(x, y, n);
    return;
  case Isa::Scalar:
    break;
  }
  for (int i = 0; i < n; ++i)
    y[i] = F::scalar(x[i]);
}

} // namespace

void log(const double* x, double* y, int n, Isa isa)
{
  map<Log>(x, y, n, isa);
}

void exp(const double* x, double* y, int n, Isa isa)
{
  map<Exp>(x, y, n, isa);
}

void tan(const double* x, double* y, int n, Isa isa)
{
  map<Tan>(x, y, n, isa);
}

} // namespace vectormath
