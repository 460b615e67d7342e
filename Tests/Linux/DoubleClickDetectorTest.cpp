// Telling double-clicks by time and distance, as X11 reports no click count.

#include "DoubleClickDetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using iplug::igraphics::DoubleClickDetector;

TEST(DoubleClickDetector, PairsPressesCloseInTimeAndPlace)
{
  struct Press
  {
    uint32_t timeMs;
    int x, y;
    // The answer expected from OnPress for this press, given the earlier presses of the same case.
    bool isDouble;
  };
  struct Case
  {
    const char* what;
    std::vector<Press> presses;
  };
  // Both limits are inclusive: 400 ms, and 4 on each axis separately, so a move of (+4, -4) still
  // pairs. A press that completes a double is used up and cannot begin another pair. Across the
  // wrap, 0x10 - 0xFFFFFF00 is 0x110 in unsigned 32-bit arithmetic, a gap of 272 ms.
  const Case cases[] = {
      {"a lone press", {{1000, 10, 10, false}}},
      {"quick, same place", {{1000, 10, 10, false}, {1200, 10, 10, true}}},
      {"at the time limit", {{1000, 10, 10, false}, {1400, 10, 10, true}}},
      {"past the time limit", {{1000, 10, 10, false}, {1401, 10, 10, false}}},
      {"at the distance limit", {{1000, 10, 10, false}, {1100, 14, 6, true}}},
      {"past the distance in x", {{1000, 10, 10, false}, {1100, 15, 10, false}}},
      {"past the distance in y", {{1000, 10, 10, false}, {1100, 10, 5, false}}},
      {"a late press starts a new pair",
       {{1000, 10, 10, false}, {2000, 10, 10, false}, {2100, 10, 10, true}}},
      {"a triple click is a double and a single",
       {{1000, 10, 10, false}, {1100, 10, 10, true}, {1200, 10, 10, false}}},
      {"four quick presses are two doubles",
       {{1000, 10, 10, false}, {1100, 10, 10, true}, {1200, 10, 10, false}, {1300, 10, 10, true}}},
      {"across the server clock's wrap",
       {{0xFFFFFF00u, 10, 10, false}, {0x00000010u, 10, 10, true}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // New for each case, or the lone press at 1000 would pair with the next case's first press, at
    // the same time and place.
    DoubleClickDetector detector;
    for (size_t i = 0; i < c.presses.size(); ++i)
    {
      const Press& p = c.presses[i];
      EXPECT_EQ(detector.OnPress(p.timeMs, p.x, p.y), p.isDouble) << "press " << i;
    }
  }
}

TEST(DoubleClickDetector, ForgetsThePressOnReset)
{
  DoubleClickDetector detector;
  EXPECT_FALSE(detector.OnPress(1000, 10, 10));
  detector.Reset();
  // Only 100 ms after the first press and in the same place, so without the reset this would be a
  // double.
  EXPECT_FALSE(detector.OnPress(1100, 10, 10));
  EXPECT_TRUE(detector.OnPress(1200, 10, 10));
}

} // namespace
