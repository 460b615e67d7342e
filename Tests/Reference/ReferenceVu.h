#pragma once

#include <cmath>

namespace reference
{

// VU needle: a 300 ms one-pole law at the host rate aiming 1.25 % past its input.
class ReferenceVu
{
public:
  double Process(double input, double sampleRate)
  {
    const double c = std::exp(-4.60517018599 / (sampleRate * 0.3)); // ln 0.01 over 0.3 s
    const double a = std::fabs(input);
    const double target = a > needle ? a * 1.0125 : a * 0.9875;
    needle = c * (needle - target) + target;
    return needle;
  }

  double needle = 1.0;
};

} // namespace reference
