/*
 * Checks the plain waveshaper against listed points of its curve, then against the shipped one bit
 * for bit, including values where tan or the powers leave the ordinary range.
 */
#include "ReferenceSaturate.h"
#include "ReferenceBits.h"
#include "saturate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using reference::bitsOf;
using reference::referenceSaturate;

namespace
{

TEST(ReferenceSaturate, MatchesTheListedCurve)
{
  // Between 1.57 and 1.6 the input passes pi/2, where tan turns from large positive to negative,
  // so the curve drops.
  const double figures[][2] = {
      {0.5, 0.5067755},   {-0.5, -0.5041505}, {1, 1.0185741},    {-1, -1.0125741}, {0.1, 0.1010630},
      {-0.1, -0.1009436}, {1.5, 1.6393267},   {1.57, 14.124218}, {1.6, 1.2533739}, {2.0, 1.9541496},
  };
  // The figures are rounded to seven decimals, or to eight significant digits.
  for (const auto& f : figures)
    EXPECT_NEAR(referenceSaturate(f[0]), f[1], std::max(5e-8, 4e-8 * std::fabs(f[1])))
        << "u " << f[0];
  EXPECT_EQ(bitsOf(referenceSaturate(0.0)), bitsOf(0.0));
  // Near zero tan(u) is close to u, leaving u + 0.01 u.
  EXPECT_NEAR(referenceSaturate(1e-9) / 1e-9, 1.01, 1e-9); // small-signal gain
}

TEST(ReferenceSaturate, AgreesWithTheShippedShaperBitForBit)
{
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> dist(-3.0, 3.0);
  for (int i = 0; i < 20000; ++i)
  {
    const double u = i < 10000 ? dist(rng) : dist(rng) * 1e-6;
    ASSERT_EQ(bitsOf(referenceSaturate(u)), bitsOf(saturate(u))) << "u " << u;
  }
  // The fourth power of 1e77 is still finite at 1e308, while that of -1e80 overflows to infinity.
  const double special[] = {0.0, -0.0, 1.5707963267948966, 1e77, -1e80, INFINITY, NAN};
  for (double u : special)
    EXPECT_EQ(bitsOf(referenceSaturate(u)), bitsOf(saturate(u))) << "u " << u;
}

} // namespace
