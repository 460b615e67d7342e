#pragma once

#include <cmath>

namespace reference
{

// Static waveshaper u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u), in its own grouping.
inline double referenceSaturate(double u)
{
  const double u2 = u * u;
  const double u4 = (u * u2) * u;
  return u + 0.1 * (0.03 * (u2 - std::fabs(u4)) + (0.1 * std::tan(u) + 0.03 * u2));
}

} // namespace reference
