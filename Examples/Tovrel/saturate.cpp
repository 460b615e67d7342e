#include "saturate.h"

#include <cmath>

double saturate(double u)
{
  const double u2 = u * u;
  const double u4 = (u * u2) * u;
  return u + 0.1 * (0.03 * (u2 - std::fabs(u4)) + (0.1 * std::tan(u) + 0.03 * u2));
}
