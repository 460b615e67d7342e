#pragma once

#include <cmath>

namespace reference
{

// Static waveshaper u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u), in its own grouping; `tan` is the
// math library's unless a caller gives another.
inline double referenceSaturate(double u, double (*tan)(double) = nullptr)
{
  const double u2 = u * u;
  const double u4 = (u * u2) * u;
  const double t = tan ? tan(u) : std::tan(u);
  return u + 0.1 * (0.03 * (u2 - std::fabs(u4)) + (0.1 * t + 0.03 * u2));
}

} // namespace reference
