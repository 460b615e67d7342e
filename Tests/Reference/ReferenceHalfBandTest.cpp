/*
 * Checks the plain half-band filter from its table upwards: the taps' symmetry and gains, the
 * response of a single filter, then an up and down pair wired as in the oversampled path of the
 * block routine. The last test runs it beside the shipped filter and compares bits. Elsewhere the
 * tolerances leave room for the alternating 1e-15 offset, whose residue stays in the output.
 */
#include "ReferenceHalfBand.h"
#include "OSAA.h"
#include "ReferenceBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using reference::bitsOf;
using reference::ReferenceHalfBand;

namespace
{

constexpr double kPi = 3.141592653589793;

TEST(ReferenceHalfBand, TableIsASymmetricHalfBandResponse)
{
  const auto& taps = ReferenceHalfBand::taps;
  double sum = 0;
  for (int k = 0; k < 129; ++k)
  {
    // process() reads only taps 0 to 64 and applies each of the first 64 to two history entries,
    // so it relies on this symmetry.
    EXPECT_EQ(taps[k], taps[128 - k]) << "tap " << k;
    if (k % 2 == 0 && k != 64)
    {
      EXPECT_EQ(taps[k], 0.0) << "tap " << k;
    }
    sum += taps[k];
  }
  EXPECT_EQ(taps[64], 0.5);
  EXPECT_NEAR(sum, 0.999994, 1e-12);

  // Gain at half the call rate: the alternating sum of the taps.
  double nyquist = 0;
  for (int k = 0; k < 129; ++k)
    nyquist += (k % 2 == 0 ? 1 : -1) * taps[k];
  // The even taps sum to 0.5 and the odd ones to 0.499994: added they give 0.999994, subtracted
  // 6e-6.
  EXPECT_NEAR(nyquist, 6e-6, 1e-12);
}

TEST(ReferenceHalfBand, ImpulseReturnsTheTapsInOrder)
{
  ReferenceHalfBand f;
  EXPECT_EQ(f.process(0.0), 1e-15); // first call: offset -1e-15 in, +1e-15 residue out
  ReferenceHalfBand impulse;
  for (int call = 1; call <= 140; ++call)
  {
    const double y = impulse.process(call == 1 ? 1.0 : 0.0);
    // The impulse enters at history[0] and moves one place per call, so call n meets tap n - 1 and
    // call 130 finds it gone.
    const double expected = call <= 129 ? ReferenceHalfBand::taps[call - 1] : 0.0;
    EXPECT_NEAR(y, expected, 2e-15) << "call " << call;
  }
}

TEST(ReferenceHalfBand, SumEqualsA129ProductConvolutionToRounding)
{
  // Pairing the symmetric taps changes only the rounding, not the filter.
  ReferenceHalfBand f;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 0; i < 2000; ++i)
  {
    const double y = f.process(dist(rng));
    double plain = 0;
    for (int k = 0; k < 129; ++k)
      plain += ReferenceHalfBand::taps[k] * f.history[k];
    // process() has already negated the offset, so f.offset is the value that went in with this
    // sample.
    EXPECT_NEAR(y, plain - f.offset, 1e-15) << "call " << i;
  }
}

// Interpolation by 2, a factor of 1 and decimation keeping the first output of each pair.
std::vector<double> throughChain(const std::vector<double>& in)
{
  ReferenceHalfBand up, down;
  std::vector<double> out;
  for (double x : in)
  {
    out.push_back(down.process(2 * up.process(x)));
    // The output is dropped, but both filters must still advance two calls per host sample.
    down.process(2 * up.process(0.0));
  }
  return out;
}

TEST(ReferenceHalfBand, OversamplingChainDelaysBySixtyFourHostSamples)
{
  std::vector<double> sine(2000);
  for (std::size_t n = 0; n < sine.size(); ++n)
    sine[n] = std::sin(2 * kPi * 0.1 * static_cast<double>(n));
  const std::vector<double> out = throughChain(sine);
  // Each filter delays by its centre tap, 64 calls; two make 128 calls, or 64 host samples.
  // Starting at 400 skips the run-in from empty histories.
  for (std::size_t n = 400; n < sine.size(); ++n)
    EXPECT_NEAR(out[n], sine[n - 64], 1e-5) << "sample " << n;

  const std::vector<double> dc = throughChain(std::vector<double>(600, 1.0));
  // Two passes at a DC gain of 0.999994 give about 0.999994^2 = 0.999988.
  EXPECT_NEAR(dc.back(), 0.999988, 1e-9);
}

TEST(ReferenceHalfBand, InterpolatorPassesEachSampleThirtyTwoLater)
{
  ReferenceHalfBand up;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> in;
  for (int m = 0; m < 500; ++m)
  {
    in.push_back(dist(rng));
    const double first = 2 * up.process(in.back());
    up.process(0.0);
    if (m >= 32)
    {
      // On the first call of a pair the real samples meet only even taps, which are zero except
      // the centre: 2 * 0.5 returns the input from 64 calls, or 32 pairs, earlier.
      EXPECT_NEAR(first, in[m - 32], 3e-15) << "pair " << m;
    }
  }
}

TEST(ReferenceHalfBand, AgreesWithTheShippedFilterBitForBit)
{
  ReferenceHalfBand ref;
  OSAA shipped;
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> dist(-2.0, 2.0);
  int mismatches = 0;
  for (int i = 0; i < 20000 && mismatches < 5; ++i)
  {
    // Plain random calls first, then the zero-stuffed pattern the plug-in uses.
    const double x = (i >= 10000 && i % 2 == 1) ? 0.0 : dist(rng);
    const double a = ref.process(x);
    const double b = shipped.process(x);
    if (bitsOf(a) != bitsOf(b))
      ++mismatches;
    EXPECT_EQ(bitsOf(a), bitsOf(b)) << "call " << i << ", x " << x;
  }
  // Equal bits here mean that both offsets changed sign in step.
  EXPECT_EQ(bitsOf(ref.offset), bitsOf(shipped.denormal));
}

} // namespace
