#pragma once

#include <array>
#include <deque>

namespace reference
{

// The 129-tap half-band low-pass written out plainly: the whole impulse response as one table and
// the history as a queue, newest sample at the front. The sum pairs the symmetric taps because the
// filter is defined that way; a sum of 129 separate products would round differently.
class ReferenceHalfBand
{
public:
  // clang-format off
  static constexpr std::array<double, 129> taps = {
    0.0, -0.000005, 0.0, 0.000012, 0.0, -0.000025, 0.0, 0.000045,      // 0-7
    0.0, -0.000075, 0.0, 0.000118, 0.0, -0.000180, 0.0, 0.000264,      // 8-15
    0.0, -0.000377, 0.0, 0.000524, 0.0, -0.000713, 0.0, 0.000954,      // 16-23
    0.0, -0.001255, 0.0, 0.001627, 0.0, -0.002082, 0.0, 0.002635,      // 24-31
    0.0, -0.003301, 0.0, 0.004099, 0.0, -0.005051, 0.0, 0.006187,      // 32-39
    0.0, -0.007542, 0.0, 0.009163, 0.0, -0.011119, 0.0, 0.013505,      // 40-47
    0.0, -0.016470, 0.0, 0.020254, 0.0, -0.025272, 0.0, 0.032309,      // 48-55
    0.0, -0.043056, 0.0, 0.061915, 0.0, -0.105047, 0.0, 0.317956,      // 56-63
    0.500000,                                                          // 64, the centre
    0.317956, 0.0, -0.105047, 0.0, 0.061915, 0.0, -0.043056, 0.0,      // 65-72
    0.032309, 0.0, -0.025272, 0.0, 0.020254, 0.0, -0.016470, 0.0,      // 73-80
    0.013505, 0.0, -0.011119, 0.0, 0.009163, 0.0, -0.007542, 0.0,      // 81-88
    0.006187, 0.0, -0.005051, 0.0, 0.004099, 0.0, -0.003301, 0.0,      // 89-96
    0.002635, 0.0, -0.002082, 0.0, 0.001627, 0.0, -0.001255, 0.0,      // 97-104
    0.000954, 0.0, -0.000713, 0.0, 0.000524, 0.0, -0.000377, 0.0,      // 105-112
    0.000264, 0.0, -0.000180, 0.0, 0.000118, 0.0, -0.000075, 0.0,      // 113-120
    0.000045, 0.0, -0.000025, 0.0, 0.000012, 0.0, -0.000005, 0.0};     // 121-128
  // clang-format on

  double process(double x)
  {
    offset = -offset;
    history.pop_back();
    history.push_front(x + offset);
    double y = taps[0] * (history[0] + history[128]);
    for (int k = 1; k <= 63; ++k)
      y += taps[k] * (history[k] + history[128 - k]);
    y += taps[64] * history[64];
    return y - offset; // the offset that went in with this sample comes out again
  }

  double offset = 1e-15; // anti-denormal offset; negated before every call
  std::deque<double> history = std::deque<double>(129, 0.0);
};

} // namespace reference
