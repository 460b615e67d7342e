#pragma once

#include "SimdLanes.h"

#include <cmath>

// Static waveshaper: u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u). Small signals pass with a gain of
// 1.01; the even terms make the curve asymmetric. The input is not limited before the tangent.
// Audio thread; no state.
double saturate(double u);

// |x| of a double, and of each lane of a register of two.
inline double magnitude(double x)
{
  return std::fabs(x);
}
inline simd::Double2 magnitude(simd::Double2 x)
{
  return (simd::Double2)((simd::Mask2)x & 0x7fffffffffffffffLL); // the sign bits cleared
}

// The same with t = tan(u) already at hand, for a caller that computes the tangents apart, on a
// double or on the lanes of a register of two; the expression and its grouping are saturate's.
template <class T>
inline T saturateWithTan(T u, T t)
{
  const T u2 = u * u;
  const T u4 = (u * u2) * u;
  return u + 0.1 * (0.03 * (u2 - magnitude(u4)) + (0.1 * t + 0.03 * u2));
}
