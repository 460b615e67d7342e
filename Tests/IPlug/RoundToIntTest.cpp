/*
 * Checks iplug::RoundToInt against a table of hand-worked results, then against std::lround over a
 * sweep of float products.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "IPlugUtilities.h"

namespace
{

TEST(RoundToInt, RoundsHalvesAwayFromZeroAndSaturatesOutsideTheRange)
{
  struct Case
  {
    double v;
    int expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 2147483646.6 reaches INT_MAX by plain rounding, while 3e9 and the infinities have no int value
  // and must stop at the nearer limit. NaN has no nearer limit and gives 0.
  const Case cases[] = {
      {0.0, 0},
      {0.49, 0},
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {831.6, 832},
      {2147483646.6, INT_MAX},
      {2147483647.0, INT_MAX},
      {2147483647.4, INT_MAX},
      {3e9, INT_MAX},
      {1e300, INT_MAX},
      {inf, INT_MAX},
      {-2147483648.0, INT_MIN},
      {-2147483648.6, INT_MIN},
      {-1e300, INT_MIN},
      {-inf, INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(iplug::RoundToInt(c.v), c.expected);
  }
  // In range it agrees with lround, the float products it replaces included.
  for (float x = -1000.f; x <= 1000.f; x += 0.37f)
    EXPECT_EQ(iplug::RoundToInt(x * 1.5f), static_cast<int>(std::lround(x * 1.5f))) << x;
}

} // namespace
