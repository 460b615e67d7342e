#pragma once

#include <cmath>

namespace reference
{

// Second-order state-variable high-pass with trapezoidal integrators, step by step as written.
// With `recover` set, a state that is not finite after a step goes back to 0, as the shipped
// section does; by default a non-finite state stays, as the literal formulas give.
class ReferenceHighPass
{
public:
  void setHighPass(double fc, double q, double fs)
  {
    const double g = std::tan(fc / fs * 3.141592653589793); // pre-warped integrator gain
    const double k = 1 / q;
    a1 = 1 / ((g + k) * g + 1);
    a2 = a1 * g;
    a3 = a2 * g;
    m0 = 1;
    m1 = -k;
    m2 = -1;
  }

  double process(double x)
  {
    const double t = x - ic2eq;
    const double band = a1 * ic1eq + a2 * t;
    const double low = a3 * t + (a2 * ic1eq + ic2eq);
    ic1eq = 2 * band - ic1eq;
    ic2eq = 2 * low - ic2eq;
    if (recover && (!std::isfinite(ic1eq) || !std::isfinite(ic2eq)))
    {
      ic1eq = 0;
      ic2eq = 0;
    }
    return (m0 * x + m1 * band) + m2 * low;
  }

  double a1 = 0, a2 = 0, a3 = 0;
  double m0 = 0, m1 = 0, m2 = 0;
  double ic1eq = 0, ic2eq = 0;
  bool recover = false;
};

} // namespace reference
