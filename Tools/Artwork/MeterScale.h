// The meter's scale: dB of gain reduction, placed at the linear gain each one leaves, since the
// needle's angle is linear in that gain.
#pragma once

#include <array>
#include <cmath>

namespace artwork
{

struct MeterMark
{
  double reductionDb;
  const char* label; // nullptr: a minor tick
};

constexpr std::array<MeterMark, 18> kMeterMarks{{{0, "0"},
                                                 {0.5, nullptr},
                                                 {1, "1"},
                                                 {1.5, nullptr},
                                                 {2, "2"},
                                                 {2.5, nullptr},
                                                 {3, "3"},
                                                 {4, nullptr},
                                                 {5, "5"},
                                                 {6, nullptr},
                                                 {7, "7"},
                                                 {8, nullptr},
                                                 {9, nullptr},
                                                 {10, "10"},
                                                 {12, nullptr},
                                                 {15, nullptr},
                                                 {20, "20"},
                                                 {30, nullptr}}};

// Reduction from which the scale is printed red: heavy compression.
constexpr double kMeterRedFromDb = 10.0;

// Needle value (linear gain) of a reduction in dB.
inline double GainOf(double reductionDb)
{
  return std::pow(10.0, -reductionDb / 20.0);
}

} // namespace artwork
