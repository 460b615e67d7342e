// The wet chain's side-by-side forms against the single ones: two high-pass sections in the lanes
// of one register against each section's own step, and the saturator on a register of two
// against saturate; outputs and states bit for bit, also for NaN, infinite and overflowing input.

#include "HighPassPair.h"
#include "saturate.h"
#include "svFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace
{

bool SameOrBothNaN(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

TEST(HighPassPair, StepsBothSectionsAsTheirOwnStepsDo)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  svFilter left, right; // different sections, so that a swapped lane shows
  left.setHighPass(5, 0.7, 48000);
  right.setHighPass(15, 0.775, 44100);
  left.ic1eq = 0.25;
  right.ic2eq = -0.5;
  svFilter singleLeft = left;
  svFilter singleRight = right;
  HighPassPair pair(left, right);
  for (int i = 0; i < 20000; ++i)
  {
    double l = unit(rng) * 2;
    double r = unit(rng);
    if (i == 15000)
      l = std::nan(""); // from here on the left states are NaN, the right ones still finite
    if (i == 17000)
      r = i % 2 ? kInf : 1e300;
    const simd::Double2 y = pair.step(simd::Double2{l, r});
    ASSERT_TRUE(SameOrBothNaN(y[0], singleLeft.step(l))) << "left, step " << i;
    ASSERT_TRUE(SameOrBothNaN(y[1], singleRight.step(r))) << "right, step " << i;
  }
  pair.storeStates(left, right);
  EXPECT_TRUE(SameOrBothNaN(left.ic1eq, singleLeft.ic1eq));
  EXPECT_TRUE(SameOrBothNaN(left.ic2eq, singleLeft.ic2eq));
  EXPECT_TRUE(SameOrBothNaN(right.ic1eq, singleRight.ic1eq));
  EXPECT_TRUE(SameOrBothNaN(right.ic2eq, singleRight.ic2eq));
}

TEST(SaturatePair, EachLaneIsSaturate)
{
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> unit(-3.0, 3.0);
  const double edges[] = {0.0,
                          -0.0,
                          1.5707963267948966,
                          -1.5707963267948966,
                          1e77,
                          -1e78,
                          std::numeric_limits<double>::infinity(),
                          std::nan("")};
  for (int i = 0; i < 10000; ++i)
  {
    const double a = i < 8 ? edges[i] : unit(rng);
    const double b = i < 8 ? edges[7 - i] : unit(rng);
    const simd::Double2 s =
        saturateWithTan(simd::Double2{a, b}, simd::Double2{std::tan(a), std::tan(b)});
    ASSERT_TRUE(SameOrBothNaN(s[0], saturate(a))) << a;
    ASSERT_TRUE(SameOrBothNaN(s[1], saturate(b))) << b;
  }
}

} // namespace
