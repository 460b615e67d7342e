// The printed scale around each knob: marks at real parameter values, placed where the
// parameter's own curve puts them on the knob's travel.
#pragma once

#include "Geometry.h"

#include <cmath>
#include <vector>

namespace artwork
{

struct ScaleMark
{
  double value;
  const char* label; // nullptr: a minor tick without a number
};

// Ties a knob to the curve that turns its position into a plain value, so that the printed marks
// land where the knob really points. The formula beside power and Normalised are inverses of each
// other and have to change together.
struct KnobScale
{
  Knob knob;
  const char* title;
  const char* unit;
  double min;
  double max;
  double power; // 1: linear; otherwise plain = min + (max - min) x^power
  // Plain values in the knob's unit, not positions, listed in rising order from min to max.
  std::vector<ScaleMark> marks;

  // Knob position 0..1 of a plain value.
  double Normalised(double plain) const
  {
    // Inverts the curve: Release at 100 ms gives (100 - 25) / 475 = 0.158, whose square root is
    // 0.397, so the mark sits at about 40% of the travel. max must differ from min, and with power
    // 2 a value below min gives NaN, being the root of a negative number.
    return std::pow((plain - min) / (max - min), 1.0 / power);
  }
};

inline const std::vector<KnobScale>& KnobScales()
{
  // Built once, on the first call. The returned reference stays valid until the program ends, and
  // the labels are string literals that outlive it.
  static const std::vector<KnobScale> scales{
      {Knob::Threshold,
       "THRESHOLD",
       "dB",
       -30,
       10,
       1,
       {{-30, "-30"},
        {-25, nullptr},
        {-20, "-20"},
        {-15, nullptr},
        {-10, "-10"},
        {-5, nullptr},
        {0, "0"},
        {5, nullptr},
        {10, "+10"}}},
      {Knob::Attack,
       "ATTACK",
       "ms",
       0.02,
       200,
       2,
       {{0.02, ".02"},
        {1, nullptr},
        {2, "2"},
        {5, nullptr},
        {10, "10"},
        {20, nullptr},
        {25, "25"},
        {50, "50"},
        {75, nullptr},
        {100, "100"},
        {150, nullptr},
        {200, "200"}}},
      {Knob::Release,
       "RELEASE",
       "ms",
       25,
       500,
       2,
       {{25, "25"},
        {50, "50"},
        {75, nullptr},
        {100, "100"},
        {150, nullptr},
        {200, "200"},
        {250, nullptr},
        {300, "300"},
        {400, nullptr},
        {500, "500"}}},
      {Knob::Ratio,
       "RATIO",
       ": 1",
       1,
       20,
       2,
       {{1, "1"},
        {2, "2"},
        {3, nullptr},
        {4, "4"},
        {6, nullptr},
        {8, "8"},
        {10, nullptr},
        {12, "12"},
        {16, nullptr},
        {20, "20"}}},
      {Knob::Mix,
       "MIX",
       "%",
       0,
       100,
       1,
       {{0, "0"},
        {10, nullptr},
        {20, "20"},
        {30, nullptr},
        {40, "40"},
        {50, nullptr},
        {60, "60"},
        {70, nullptr},
        {80, "80"},
        {90, nullptr},
        {100, "100"}}},
      {Knob::Output,
       "OUTPUT",
       "dB",
       -20,
       20,
       1,
       {{-20, "-20"},
        {-15, nullptr},
        {-10, "-10"},
        {-5, nullptr},
        {0, "0"},
        {5, nullptr},
        {10, "+10"},
        {15, nullptr},
        {20, "+20"}}},
  };
  return scales;
}

} // namespace artwork
