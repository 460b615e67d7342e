#pragma once

#include <cmath>

// VU needle ballistics: a one-pole smoother of 300 ms at the host rate that aims 1.25 % past its
// input in the direction of travel, so it reaches the input in finitely many steps and then
// crosses it on every step. Plain value.
class VUClass
{
public:
  // One step on the magnitude of input at sampleRate (Hz); returns the new needle value. Audio
  // thread.
  double Process(double input, double sampleRate);

  // The smoothing coefficient of a step at sampleRate. Any thread.
  static double Coefficient(double sampleRate);

  // One step with the coefficient c that Coefficient gives for the rate: what Process does, for
  // a caller that keeps c while the rate stays. Audio thread.
  double Step(double input, double c)
  {
    const double a = std::fabs(input);
    // The factor is picked, not the product, so that the compiler selects without a branch: the
    // direction of travel changes on nearly every step once the needle has reached its input.
    const double target = a * (a > needle ? 1.0125 : 0.9875);
    needle = c * (needle - target) + target;
    return needle;
  }

  double needle = 1.0; // on the input's linear scale; 1.0 is no gain reduction
};
