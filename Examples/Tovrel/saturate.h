#pragma once

#include "SimdLanes.h"

#include <cmath>

// Static waveshaper: u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u). Small signals pass with a gain of
// 1.01; the even terms make the curve asymmetric. The input is not limited before the tangent.
// Audio thread; no state.
double saturate(double u);

// The same with t = tan(u) already at hand, for a caller that computes the tangents apart, on a
// double or on the lanes of a register (in a function compiled for its instruction set); the
// expression and its grouping are saturate's. Vector values cross only inline functions (see
// SimdLanes.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class T>
TOVREL_SIMD_INLINE T saturateWithTan(const T& u, const T& t)
{
  const T u2 = u * u;
  const T u4 = (u * u2) * u;
  return u + 0.1 * (0.03 * (u2 - simd::magnitude(u4)) + (0.1 * t + 0.03 * u2));
}
#pragma GCC diagnostic pop
