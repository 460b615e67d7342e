/*
 * Checks the plain high-pass section against known step responses and the theoretical gain at its
 * cutoff, then against the shipped section. The two cutoff and Q pairs used throughout are those
 * the block routine sets. Because the filter is recursive, the tests also pin down what happens to
 * its two state values when the coefficients are set again.
 */
#include "ReferenceHighPass.h"
#include "ReferenceBits.h"
#include "svFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using reference::bitsOf;
using reference::ReferenceHighPass;

namespace
{

constexpr double kPi = 3.141592653589793;

// One cutoff and Q pair with its expected leading coefficient and first three outputs.
struct StepCase
{
  double fc;
  double q;
  double a1;
  double first[3]; // response to a constant 1.0 from rest
};

TEST(ReferenceHighPass, MatchesTheFiguresAt48k)
{
  const StepCase cases[] = {
      {5, 0.7, 0.99953261, {0.99953261, 0.99859806, 0.99766395}},
      {15, 0.775, 0.99873387, {0.99873387, 0.99620289, 0.99367448}},
  };
  for (const StepCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "cutoff " << c.fc);
    ReferenceHighPass hp;
    hp.setHighPass(c.fc, c.q, 48000);
    EXPECT_NEAR(hp.a1, c.a1, 1e-8);
    // From rest the first output equals a1, since 1 - k * a2 - a3 reduces to it. The calls must
    // run in order, as each one moves the state on.
    for (double expected : c.first)
      EXPECT_NEAR(hp.process(1.0), expected, 1e-8);
  }
  ReferenceHighPass five;
  five.setHighPass(5, 0.7, 48000);
  EXPECT_NEAR(five.a2, 3.2709629e-4, 1e-11);
  EXPECT_NEAR(five.a3, 1.0704202e-7, 1e-14);
}

TEST(ReferenceHighPass, GainAtTheCutoffIsQ)
{
  const double cases[][2] = {{5, 0.7}, {15, 0.775}};
  for (const auto& c : cases)
  {
    const double fs = 1000; // a low rate keeps the settling short
    ReferenceHighPass hp;
    // The tan() in the set-up places the cutoff exactly at fc, where a second-order high-pass has
    // a gain of Q: 0.7 at 5 Hz.
    hp.setHighPass(c[0], c[1], fs);
    double peak = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
    {
      const double y = hp.process(std::sin(2 * kPi * c[0] * i / fs));
      // Only about the last second counts, five cycles at 5 Hz, so the start-up transient cannot
      // raise the peak.
      if (i > n - 1000)
        peak = std::max(peak, std::fabs(y));
    }
    EXPECT_NEAR(peak, c[1], 2e-3) << "cutoff " << c[0];
  }
}

TEST(ReferenceHighPass, UnsetSectionOutputsZeroAndSetUpKeepsState)
{
  ReferenceHighPass fresh;
  // Before any set-up the mix factors m0, m1 and m2 are 0, so the input does not reach the output.
  EXPECT_EQ(bitsOf(fresh.process(0.7)), bitsOf(0.0));

  ReferenceHighPass a, b;
  a.setHighPass(5, 0.7, 44100);
  b.setHighPass(5, 0.7, 44100);
  for (int i = 0; i < 100; ++i)
  {
    a.process(0.3);
    b.process(0.3);
  }
  // setHighPass() writes only coefficients; clearing ic1eq or ic2eq there would make a differ from
  // b.
  a.setHighPass(5, 0.7, 44100); // the once-per-block refresh: no step in the output
  EXPECT_EQ(bitsOf(a.process(0.3)), bitsOf(b.process(0.3)));
}

TEST(ReferenceHighPass, AgreesWithTheShippedSectionBitForBit)
{
  const double rates[] = {44100, 48000, 96000, 22050, 192000};
  const double configs[][2] = {{5, 0.7}, {15, 0.775}};
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> dist(-1.5, 1.5);
  for (const auto& c : configs)
  {
    ReferenceHighPass ref;
    svFilter shipped;
    for (double fs : rates) // a new rate continues from the existing state
    {
      ref.setHighPass(c[0], c[1], fs);
      shipped.setHighPass(c[0], c[1], fs);
      EXPECT_EQ(bitsOf(ref.a1), bitsOf(shipped.a1));
      EXPECT_EQ(bitsOf(ref.a2), bitsOf(shipped.a2));
      EXPECT_EQ(bitsOf(ref.a3), bitsOf(shipped.a3));
      // m0 and m2 are the constants 1 and -1 in the reference, so m1 is the only mix factor that
      // depends on Q.
      EXPECT_EQ(bitsOf(ref.m1), bitsOf(shipped.m1));
      for (int i = 0; i < 3000; ++i)
      {
        const double x = dist(rng);
        // The assertion ends the test at the first difference, which the state would otherwise
        // carry into later samples.
        ASSERT_EQ(bitsOf(ref.process(x)), bitsOf(shipped.process(x)))
            << "cutoff " << c[0] << ", rate " << fs << ", sample " << i;
      }
    }
  }
}

} // namespace
