#include "svFilter.h"

#include <cmath>

void svFilter::setHighPass(double fc, double q, double fs)
{
  const double g = std::tan(fc / fs * 3.141592653589793); // cutoff pre-warped for the bilinear map
  const double k = 1 / q;
  a1 = 1 / ((g + k) * g + 1);
  a2 = a1 * g;
  a3 = a2 * g;
  m0 = 1;
  m1 = -k;
  m2 = -1;
}
