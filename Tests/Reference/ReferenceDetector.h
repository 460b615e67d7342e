#pragma once

#include <cmath>

namespace reference
{

// Detector shaping: a positive detector det is scaled by C, the value that N = ceil(det) steps of
// C <- C + (1 - exp(-1/441)) (T - C) from C = 1 reach, with T = 1 - (det + 192) r; zero, negative
// and NaN detectors pass unshaped.
inline double referenceShapeDetector(double det, double r)
{
  if (det > 0)
  {
    const double T = 1 - (det + 192) * r;
    const double N = std::ceil(det);
    const double C = T + (1 - T) * std::exp(-N / 441);
    return det * C;
  }
  return det;
}

} // namespace reference
