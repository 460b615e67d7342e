/*
 * Steps a level needle through Process(input, rate), which returns the needle's new position, and
 * compares its motion with figures worked out beforehand. Tests that need a start other than 1.0
 * write the needle before the first call. The needle aims slightly past the input's magnitude, so
 * it arrives in a finite number of steps and then swings about a steady input.
 */
#include "VUClass.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <type_traits>

namespace
{

struct ReachCase
{
  double start;
  double input;
  double rate;
  int steps; // the first step at which the needle reaches the input
};

void PrintTo(const ReachCase& c, std::ostream* os)
{
  *os << "from " << c.start << " toward " << c.input << " at " << c.rate << " Hz";
}

class Reach : public ::testing::TestWithParam<ReachCase>
{
};

TEST_P(Reach, ArrivesAfterAFiniteNumberOfSteps)
{
  const ReachCase& c = GetParam();
  VUClass vu;
  vu.needle = c.start;
  const double target = std::fabs(c.input);
  const bool falling = target < c.start;
  int steps = 0;
  // The cap ends the loop for a needle that does not arrive; a count of 1000000 then fails the
  // comparison below.
  while (steps < 1000000)
  {
    const double v = vu.Process(c.input, c.rate);
    ++steps;
    if (falling ? v <= target : v >= target)
      break;
  }
  EXPECT_EQ(steps, c.steps);
}

// 12625 steps at the 44100 Hz coefficient leave about 1/81 of the starting distance, which fits a
// target 1.25 % past the input: from 0.0 toward 1.0, 1.0125 * (1 - 1/81) = 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, Reach,
                         ::testing::Values(ReachCase{1.0, 0.5, 44100, 12625},
                                           ReachCase{0.0, 1.0, 44100, 12625},
                                           ReachCase{1.0, -0.5, 44100, 12625}));

struct DecayCase
{
  double rate;
  int samplesIn300ms;
};

void PrintTo(const DecayCase& c, std::ostream* os)
{
  *os << c.rate << " Hz";
}

class Decay : public ::testing::TestWithParam<DecayCase>
{
};

TEST_P(Decay, ZeroInputDecaysToOnePercentIn300ms)
{
  const DecayCase& c = GetParam();
  VUClass vu;
  // From 1.0 toward 0 the first step returns the coefficient itself. It counts as one of the 13230
  // steps at 44100 Hz, so the loop starts at 1.
  const double factor = vu.Process(0.0, c.rate);
  EXPECT_NEAR(factor, std::exp(std::log(0.01) / c.samplesIn300ms), 1e-15);
  double previous = factor;
  for (int i = 1; i < c.samplesIn300ms; ++i)
  {
    const double v = vu.Process(0.0, c.rate);
    ASSERT_EQ(v, previous * factor) << "a target of 0 scales the needle by c";
    previous = v;
  }
  EXPECT_NEAR(vu.needle, 0.01, 1e-11);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decay,
                         ::testing::Values(DecayCase{44100, 13230}, DecayCase{48000, 14400},
                                           DecayCase{96000, 28800}));

TEST(VUClass, CoefficientAt44100)
{
  VUClass vu;
  EXPECT_EQ(vu.Process(0.0, 44100), 0.9996519751487025);
}

TEST(VUClass, InputEqualToTheNeedleIsNoRise)
{
  VUClass vu;
  vu.needle = 0.5;
  const double v = vu.Process(0.5, 44100);
  EXPECT_LT(v, 0.5);
  EXPECT_GT(v, 0.5 * 0.9875);
}

TEST(VUClass, NegativeInputActsLikeItsMagnitude)
{
  VUClass plus;
  VUClass minus;
  for (int i = 0; i < 20000; ++i)
  {
    const double x = std::sin(i * 0.001) * 0.8;
    ASSERT_EQ(bits(plus.Process(std::fabs(x), 48000)), bits(minus.Process(-std::fabs(x), 48000)));
  }
}

TEST(VUClass, SteadyInputMakesTheNeedleAlternateAroundIt)
{
  VUClass vu;
  EXPECT_LT(vu.Process(1.0, 44100), 1.0) << "from 1.0 the needle first moves down";
  double previous = vu.needle;
  int crossings = 0;
  for (int i = 0; i < 60000; ++i)
  {
    const double v = vu.Process(1.0, 44100);
    if (i >= 50000)
    {
      ASSERT_NE(v > 1.0, previous > 1.0) << "crosses the input on every step, step " << i;
      // One step moves about (1 - 0.99965198) * 0.0125 = 4.35e-6, split evenly between the two
      // sides of the input.
      ASSERT_NEAR(std::fabs(v - 1.0), 2.2e-6, 0.1e-6);
      ++crossings;
    }
    previous = v;
  }
  EXPECT_EQ(crossings, 10000);
}

TEST(VUClass, IsAPlainValueStartingAtOne)
{
  static_assert(std::is_trivially_copyable_v<VUClass>);
  static_assert(std::is_standard_layout_v<VUClass>);
  static_assert(sizeof(VUClass) == sizeof(double));
  const VUClass vu;
  EXPECT_EQ(vu.needle, 1.0);
}

} // namespace
