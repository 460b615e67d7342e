/*
 * Checks the queue-based dry delay by counting steps on a ramp, then bit for bit against
 * maxiDelayline on noise.
 */
#include "ReferenceDryDelay.h"
#include "ReferenceBits.h"
#include "maxiDelayline.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using reference::bitsOf;
using reference::ReferenceDryDelay;

namespace
{

TEST(ReferenceDryDelay, ReturnsEachInputSixtyFourStepsLater)
{
  ReferenceDryDelay d;
  for (int n = 1; n <= 300; ++n)
  {
    // The queue starts with 64 zeros, so step 64 still returns 0 and step 65 returns the first
    // input, 1.
    const double expected = n <= 64 ? 0.0 : static_cast<double>(n - 64);
    EXPECT_EQ(d.step(static_cast<double>(n)), expected) << "step " << n;
  }
}

TEST(ReferenceDryDelay, AgreesWithTheShippedLineAtLengthSixtyFour)
{
  ReferenceDryDelay ref;
  auto shipped = std::make_unique<maxiDelayline>(); // 44 100 samples: too big for the stack
  // A fixed seed repeats the same noise on every run.
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 0; i < 5000; ++i)
  {
    const double x = dist(rng);
    ASSERT_EQ(bitsOf(ref.step(x)), bitsOf(shipped->dl(x, 64))) << "step " << i;
  }
}

} // namespace
