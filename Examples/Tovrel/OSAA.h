#pragma once

#include <array>

// 129-tap linear-phase half-band low-pass, used at twice the host rate as the interpolation and
// the decimation filter of a 2x oversampler. The response is symmetric, so only taps 0 to 64 are
// stored and the upper half is applied by pairing history samples. Plain value; no set-up call:
// a default-constructed filter is ready. HalfBandBatch.h runs many calls at once.
class OSAA
{
public:
  static constexpr int taps = 129;

  // Kaiser-windowed (beta 9.62046) ideal half-band response, rounded to six decimals; tap k for
  // k = 0 to 64, the centre at 64. Even taps other than the centre are zero.
  // clang-format off
  static constexpr std::array<double, 65> table = {
        0.0, -0.000005,       0.0,  0.000012,       0.0, -0.000025,       0.0,  0.000045, // 0-7
        0.0, -0.000075,       0.0,  0.000118,       0.0, -0.000180,       0.0,  0.000264, // 8-15
        0.0, -0.000377,       0.0,  0.000524,       0.0, -0.000713,       0.0,  0.000954, // 16-23
        0.0, -0.001255,       0.0,  0.001627,       0.0, -0.002082,       0.0,  0.002635, // 24-31
        0.0, -0.003301,       0.0,  0.004099,       0.0, -0.005051,       0.0,  0.006187, // 32-39
        0.0, -0.007542,       0.0,  0.009163,       0.0, -0.011119,       0.0,  0.013505, // 40-47
        0.0, -0.016470,       0.0,  0.020254,       0.0, -0.025272,       0.0,  0.032309, // 48-55
        0.0, -0.043056,       0.0,  0.061915,       0.0, -0.105047,       0.0,  0.317956, // 56-63
   0.500000, // 64, the centre
  };
  // clang-format on

  // Stores x (plus the call's anti-denormal offset) as the newest sample and returns the filter
  // output (minus the offset). Audio thread.
  double process(double x);

  // Puts the table into `coefficients` unless it is there already: the state every call leaves.
  void storeCoefficients();

  double denormal = 1e-15; // sign flips on every call, so the offset sits at half the call rate
  std::array<double, taps> history{};      // newest at 0, oldest at 128
  std::array<double, taps> coefficients{}; // 0 to 64 hold the table after a call; 65 to 128 unused
};
