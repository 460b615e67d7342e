/*
 * Checks the reference VU needle against step counts and decay values that follow from its
 * formula, then runs it beside VUClass on the same input to show that both give identical bits.
 */
#include "ReferenceVu.h"
#include "ReferenceBits.h"
#include "VUClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using reference::bitsOf;
using reference::ReferenceVu;

namespace
{

// Steps until the needle first reaches `input`, from `start`, at 44 100 Hz.
int stepsToReach(double start, double input)
{
  ReferenceVu vu;
  vu.needle = start;
  for (int n = 1; n < 100000; ++n)
  {
    const double v = vu.Process(input, 44100);
    if (start > input ? v <= input : v >= input)
      return n;
  }
  // Not reached within 99999 steps.
  return -1;
}

TEST(ReferenceVu, ReachesASteadyInputAfter12625Steps)
{
  // The needle aims 1.25 % past the input, so both runs end when 1/81 of the starting distance is
  // left: 0.50625 to 0.00625, and 1.0125 to 0.0125. That takes 13230 * ln 81 / ln 100 = 12624.6
  // steps, rounded up.
  EXPECT_EQ(stepsToReach(1.0, 0.5), 12625);
  EXPECT_EQ(stepsToReach(0.0, 1.0), 12625);
}

TEST(ReferenceVu, ZeroInputDecaysByTheCoefficient)
{
  ReferenceVu vu;
  const double c = std::exp(-4.60517018599 / (44100 * 0.3));
  EXPECT_NEAR(c, 0.9996519751487025, 1e-16);
  EXPECT_EQ(vu.Process(0.0, 44100), c);
  for (int i = 1; i < 13230; ++i)
    vu.Process(-0.0, 44100);
  EXPECT_NEAR(vu.needle, 0.01, 1e-6); // 1 % after 0.3 s
}

TEST(ReferenceVu, SteadyInputOfOneFirstFallsThenAlternates)
{
  // Equal is no rise, so the first step aims at 0.9875; a negative input acts as its magnitude.
  ReferenceVu vu;
  for (int step = 0; step < 200; ++step)
  {
    const double v = vu.Process(step % 3 == 0 ? -1.0 : 1.0, 44100);
    if (step % 2 == 0)
      EXPECT_LT(v, 1.0) << "step " << step;
    else
      EXPECT_GT(v, 1.0) << "step " << step;
  }
}

TEST(ReferenceVu, AgreesWithTheShippedBallisticsBitForBit)
{
  ReferenceVu ref;
  VUClass shipped;
  shipped.needle = 1.0;
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> dist(-1.2, 1.2);
  const double rates[] = {44100, 48000, 96000};
  for (int i = 0; i < 30000; ++i)
  {
    // Noise and silence alternate every 3000 steps and the rate changes every 10000, with the
    // needle carried across, so the switches are compared too.
    const double x = (i / 3000) % 2 == 0 ? dist(rng) : 0.0;
    const double fs = rates[i / 10000];
    ASSERT_EQ(bitsOf(ref.Process(x, fs)), bitsOf(shipped.Process(x, fs))) << "step " << i;
  }
}

} // namespace
