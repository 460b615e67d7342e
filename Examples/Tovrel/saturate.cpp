/*
 * Evaluates the waveshaper for one double, with std::tan supplying the tangent.
 */
#include "saturate.h"

#include <cmath>

double saturate(double u)
{
  return saturateWithTan(u, std::tan(u));
}
