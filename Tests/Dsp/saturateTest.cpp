/*
 * Checks the saturation curve u + 0.006 u^2 - 0.003 u^4 + 0.01 tan(u) against listed figures, by
 * its properties and bit for bit. The property tests separate the polynomial from the tangent, and
 * the exact test fixes the order of the floating-point operations, so a rearranged but
 * algebraically equal formula fails.
 */
#include "saturate.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{

struct Point
{
  double u;
  double s;
  double tolerance; // half a unit in the last listed digit
};

void PrintTo(const Point& p, std::ostream* os)
{
  *os << "u = " << p.u;
}

class Figures : public ::testing::TestWithParam<Point>
{
};

TEST_P(Figures, MatchTheCurve)
{
  EXPECT_NEAR(saturate(GetParam().u), GetParam().s, GetParam().tolerance);
}

// For 0.5 the terms are 0.5 + 0.0015 - 0.0001875 + 0.005463 = 0.5067755. The even powers keep
// their sign for -0.5, so the curve is not symmetric. Between 1.57 and 1.6 the tangent passes its
// pole at pi / 2 and turns negative, hence the drop from 14.12 to 1.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, Figures,
    ::testing::Values(Point{0.5, 0.5067755, 5e-8}, Point{-0.5, -0.5041505, 5e-8},
                      Point{1.0, 1.0185741, 5e-8}, Point{-1.0, -1.0125741, 5e-8},
                      Point{0.1, 0.1010630, 5e-8}, Point{-0.1, -0.1009436, 5e-8},
                      Point{1.5, 1.6393267, 5e-8}, Point{1.57, 14.124218, 5e-7},
                      Point{1.6, 1.2533739, 5e-8}, Point{2.0, 1.9541496, 5e-8}));

TEST(saturate, ZeroIsExactAndSmallSignalsGainOnePointZeroOne)
{
  EXPECT_EQ(bits(saturate(0.0)), bits(0.0));
  for (double u : {1e-9, -1e-9, 1e-6})
    EXPECT_NEAR(saturate(u) / u, 1.01, 1e-5) << "u " << u;
}

// The curve without its tangent term.
double polynomialPart(double x)
{
  return x + 0.006 * x * x - 0.003 * x * x * x * x;
}

TEST(saturate, TangentTermRepeatsWithPeriodPi)
{
  for (double u : {0.3, 1.2, -0.7})
  {
    const double v = u + 3.141592653589793;
    EXPECT_NEAR(saturate(v) - saturate(u), polynomialPart(v) - polynomialPart(u), 1e-9)
        << "u " << u;
  }
}

// The curve evaluated in its own grouping; the multiplied-out polynomial rounds differently
// for most inputs and must not be what the saturator computes.
TEST(saturate, IsBitExactToItsGrouping)
{
  int differsFromExpanded = 0;
  for (int i = 0; i <= 4000; ++i)
  {
    // Runs from -2.5 to 2.5, across the tangent's poles on both sides of zero.
    const double u = -2.5 + i * 0.00125;
    const double u2 = u * u;
    const double grouped =
        u + 0.1 * (0.03 * (u2 - std::fabs((u * u2) * u)) + (0.1 * std::tan(u) + 0.03 * u2));
    const double expanded = u + 0.006 * u2 - 0.003 * u2 * u2 + 0.01 * std::tan(u);
    ASSERT_EQ(bits(saturate(u)), bits(grouped)) << "u " << u;
    differsFromExpanded += bits(grouped) != bits(expanded);
  }
  EXPECT_GT(differsFromExpanded, 0) << "the sweep must tell the two forms apart";
}

TEST(saturate, NonFiniteForNonFiniteInputAndWhereTheFourthPowerOverflows)
{
  const double inf = std::numeric_limits<double>::infinity();
  // 1e78 to the fourth is 1e312, above the largest double of about 1.8e308; 1e76 gives 1e304 and
  // still fits.
  for (double u : {std::nan(""), inf, -inf, 1e78, -1e78})
    EXPECT_FALSE(std::isfinite(saturate(u))) << "u " << u;
  for (double u : {1e76, -1e76, 1e10})
    EXPECT_TRUE(std::isfinite(saturate(u))) << "u " << u;
}

} // namespace
