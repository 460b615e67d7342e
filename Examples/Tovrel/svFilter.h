#pragma once

#include <cmath>

// Second-order state-variable filter section with trapezoidal integration (linear zero-delay
// feedback form: both integrators are solved with the same sample's input). Used as a high-pass.
// Plain value; outputs 0.0 until it is set up.
class svFilter
{
public:
  // Makes the section a high-pass at cutoff fc (Hz) with Q q at sample rate fs (Hz). Rewrites the
  // coefficients and keeps the integrator states, so the output continues without a reset. Audio
  // thread (once per block).
  void setHighPass(double fc, double q, double fs);

  // Advances the section by one sample and returns the filtered sample. A state that is no
  // longer finite afterwards (a non-finite input, or an overflow) is set back to 0, the state
  // after construction, so that the section recovers once its input is finite again; the sample
  // of that step itself may be non-finite. Audio thread.
  double process(double x);

  // process without the reset: a state that is no longer finite stays so in every later step,
  // so a caller may check the state after many steps and run them again with process if it has
  // gone. Audio thread.
  double step(double x);

  double a1 = 0.0; // 1 / (1 + g * (g + k)), g the pre-warped integrator gain, k = 1/Q
  double a2 = 0.0; // g * a1
  double a3 = 0.0; // g * a2
  double m0 = 0.0; // output weight of the input
  double m1 = 0.0; // output weight of the band-pass value
  double m2 = 0.0; // output weight of the low-pass value
  double ic1eq = 0.0;
  double ic2eq = 0.0;
};

inline double svFilter::step(double x)
{
  const double t = x - ic2eq;
  const double band = a1 * ic1eq + a2 * t;
  const double low = a3 * t + (a2 * ic1eq + ic2eq);
  ic1eq = 2 * band - ic1eq;
  ic2eq = 2 * low - ic2eq;
  return (m0 * x + m1 * band) + m2 * low;
}

inline double svFilter::process(double x)
{
  const double y = step(x);
  // Only a non-finite state takes this branch, so finite arithmetic runs exactly as written.
  if (!std::isfinite(ic1eq) || !std::isfinite(ic2eq))
  {
    ic1eq = 0.0;
    ic2eq = 0.0;
  }
  return y;
}
