#include "VUClass.h"

#include <cmath>

double VUClass::Process(double input, double sampleRate)
{
  // ln(0.01): any distance to a fixed target shrinks to 1 % in 0.3 s.
  const double c = std::exp(-4.60517018599 / (sampleRate * 0.3));
  const double a = std::fabs(input);
  const double target = a > needle ? a * 1.0125 : a * 0.9875;
  needle = c * (needle - target) + target;
  return needle;
}
