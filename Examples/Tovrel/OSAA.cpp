#include "OSAA.h"

namespace
{

// Kaiser-windowed (beta 9.62046) ideal half-band response, rounded to six decimals; tap k for
// k = 0 to 64, the centre at 64. Even taps other than the centre are zero.
// clang-format off
constexpr double kHalfBand[65] = {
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

} // namespace

double OSAA::process(double x)
{
  denormal = -denormal;
  for (int k = 0; k <= 64; ++k)
    coefficients[k] = kHalfBand[k];
  for (int k = taps - 1; k >= 1; --k)
    history[k] = history[k - 1];
  history[0] = x + denormal;

  // One running sum in ascending k, pairing tap k with its mirror 128 - k.
  double y = coefficients[0] * (history[0] + history[128]);
  for (int k = 1; k <= 63; ++k)
    y += coefficients[k] * (history[k] + history[128 - k]);
  y += coefficients[64] * history[64];
  return y - denormal;
}
