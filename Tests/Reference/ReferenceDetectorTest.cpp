/*
 * Pins down referenceShapeDetector from three sides: fixed worked numbers, the step loop its
 * closed form replaces, and its edge inputs. Each test calls the function afresh and shares no
 * state, so order does not matter.
 */
#include "ReferenceDetector.h"
#include "ReferenceBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using reference::bitsOf;
using reference::referenceShapeDetector;

namespace
{

struct ShapingCase
{
  double ratio;
  double det;
  double det2;
};

TEST(ReferenceDetector, ShapesPositiveDetectorsAsTheWorkedExamples)
{
  // For ratio 4 and det 0.5, T = 1 - 192.5 * 4 = -769 and N = 1, so C = -769 + 770 exp(-1/441),
  // about -0.74405, and det * C is about -0.37203.
  const ShapingCase cases[] = {
      {4, 0.5, -0.3720268}, {4, 1.0, -0.7485836},  {4, 1.0000001, -2.4932069},
      {1, 0.5, 0.2819933},  {20, 0.5, -3.8601340}, {4, 10, -171.15824},
  };
  for (const ShapingCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << ", det " << c.det);
    const double got = referenceShapeDetector(c.det, c.ratio);
    // The examples carry eight significant digits.
    EXPECT_NEAR(got, c.det2, 6e-8 * std::fabs(c.det2));
  }
}

TEST(ReferenceDetector, ClosedFormEqualsTheStepsItReplaces)
{
  // C is where N steps C <- C + (1 - exp(-1/441)) (T - C) from C = 1 arrive.
  const double cases[][2] = {{4, 0.5}, {4, 3.2}, {1, 7.0}, {20, 12.5}, {2.3, 1.0}};
  for (const auto& c : cases)
  {
    const double r = c[0];
    const double det = c[1];
    const double T = 1 - (det + 192) * r;
    double C = 1;
    for (int step = 0; step < static_cast<int>(std::ceil(det)); ++step)
      C = C + (1 - std::exp(-1.0 / 441)) * (T - C);
    SCOPED_TRACE(testing::Message() << "ratio " << r << ", det " << det);
    // C is a small difference of terms as large as T, so rounding error grows with det * T, not
    // with the result.
    EXPECT_NEAR(referenceShapeDetector(det, r), det * C, 1e-11 * std::fabs(det * T));
  }
}

TEST(ReferenceDetector, PassesZeroNegativeAndNaNUnshaped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0, -0.0, -1e-15, -0.5, -3.7, -1e300, nan};
  for (double det : values)
    EXPECT_EQ(bitsOf(referenceShapeDetector(det, 4)), bitsOf(det)) << det;
}

TEST(ReferenceDetector, JumpsWhereTheDetectorPassesAWholeNumber)
{
  // ceil(1.0) is 1 and ceil(1.0000001) is 2: the scale drops by about a factor of three there.
  const double atOne = referenceShapeDetector(1.0, 4);
  const double aboveOne = referenceShapeDetector(1.0000001, 4);
  // Both values are negative, so "less than" means more than three times the magnitude: -2.493
  // against 3 * -0.7486 = -2.246.
  EXPECT_LT(aboveOne, 3 * atOne);
  EXPECT_GT(referenceShapeDetector(0.9999999, 4), atOne - 1e-6);
}

TEST(ReferenceDetector, InfiniteDetectorGivesNaN)
{
  // T becomes minus infinity and the exponential 0, and infinity times 0 is NaN.
  EXPECT_TRUE(std::isnan(referenceShapeDetector(std::numeric_limits<double>::infinity(), 4)));
}

} // namespace
