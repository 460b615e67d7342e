#pragma once

#include <array>

// 129-tap linear-phase half-band low-pass, used at twice the host rate as the interpolation and
// the decimation filter of a 2x oversampler. The response is symmetric, so only taps 0 to 64 are
// stored and the upper half is applied by pairing history samples. Plain value; no set-up call:
// a default-constructed filter is ready.
class OSAA
{
public:
  static constexpr int taps = 129;

  // Stores x (plus the call's anti-denormal offset) as the newest sample and returns the filter
  // output (minus the offset). Audio thread.
  double process(double x);

  double denormal = 1e-15; // sign flips on every call, so the offset sits at half the call rate
  std::array<double, taps> history{};      // newest at 0, oldest at 128
  std::array<double, taps> coefficients{}; // 0 to 64 written by every call; 65 to 128 unused
};
