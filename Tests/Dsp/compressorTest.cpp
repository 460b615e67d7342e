/*
 * Checks a gain computer that smooths the input's magnitude into an envelope, converts that to
 * decibels and turns the level into a gain of 0 dB or less through threshold, ratio and knee. The
 * setters derive the knee's edges and the slope, and computeGainDb then uses them and stores its
 * result in gainDb. Many tests write the envelope directly to choose the level a step sees, while
 * others run it up with constant input. State lives in public members, so copying or assigning an
 * object carries over or resets all of it.
 */
#include "compressor.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <type_traits>
#include <vector>

namespace
{

constexpr double kDbPerNeper = 8.685889638065037;
// Rounded to 13 digits, so a level sent through exp here and log in the compressor comes back with
// a tiny error. Tests at exact levels allow for it or recompute the level from the envelope.
constexpr double kNeperPerDb = 0.1151292546497;

// Every member, bit for bit, so that -0.0, NaN and the order of the members all count.
void expectSameState(const compressor& a, const compressor& b)
{
  EXPECT_EQ(bits(a.attackCoef), bits(b.attackCoef));
  EXPECT_EQ(bits(a.releaseCoef), bits(b.releaseCoef));
  EXPECT_EQ(bits(a.envelope), bits(b.envelope));
  EXPECT_EQ(bits(a.sampleRate), bits(b.sampleRate));
  EXPECT_EQ(a.holdCounter, b.holdCounter);
  EXPECT_EQ(a.holdSamples, b.holdSamples);
  EXPECT_EQ(bits(a.gainDb), bits(b.gainDb));
  EXPECT_EQ(bits(a.kneeFactor), bits(b.kneeFactor));
  EXPECT_EQ(bits(a.ratio), bits(b.ratio));
  EXPECT_EQ(bits(a.thresholdDb), bits(b.thresholdDb));
  EXPECT_EQ(bits(a.kneeWidth), bits(b.kneeWidth));
  EXPECT_EQ(bits(a.kneeLow), bits(b.kneeLow));
  EXPECT_EQ(bits(a.kneeHigh), bits(b.kneeHigh));
  EXPECT_EQ(bits(a.slope), bits(b.slope));
}

// A gain computer set up like the plug-in's, whose next step sees the level levelDb: the input
// equals the envelope, which is no rise and leaves the envelope where it is.
double gainAtLevel(compressor& c, double levelDb)
{
  c.envelope = std::exp(levelDb * kNeperPerDb);
  return c.computeGainDb(c.envelope);
}

// The setters can run in any order, because the knee is derived again whenever one of the three
// values changes. The last change therefore sees all three: for -40, 0.25 and 4 the width is 10
// and the slope 1 - 1/4 = 0.75.
compressor configured(double thresholdDb, double kneeFactor, double ratio)
{
  compressor c;
  c.setRatio(ratio);
  c.setThreshold(thresholdDb);
  c.setKnee(kneeFactor);
  return c;
}

TEST(compressor, ConstructionGivesTheTabledState)
{
  const compressor c;
  // The constructor's coefficients are those of a 5 ms attack and a 50 ms release: 0.01^(1/220.5)
  // and 0.01^(1/2205) at 44100 Hz.
  EXPECT_EQ(c.attackCoef, 0.9793314582608171);
  EXPECT_EQ(c.releaseCoef, 0.9979136668688285);
  EXPECT_EQ(c.sampleRate, 44100.0);
  EXPECT_EQ(c.ratio, 4.0);
  EXPECT_EQ(c.slope, 0.75);
  EXPECT_EQ(bits(c.kneeWidth), bits(-0.0)) << "what -thresholdDb * kneeFactor gives for 0 and 0";
  EXPECT_EQ(bits(c.kneeLow), bits(0.0));
  EXPECT_EQ(bits(c.kneeHigh), bits(0.0));
  EXPECT_EQ(c.gainDb, 0.0);
  EXPECT_EQ(c.kneeFactor, 0.0);
  EXPECT_EQ(c.thresholdDb, 0.0);
}

TEST(compressor, FreshStepWithOneStaysBelowTheZeroDbThreshold)
{
  compressor c;
  EXPECT_EQ(c.computeGainDb(1.0), 0.0);
  // The envelope starts at 0, so one step toward 1.0 covers only 1 - 0.97933 = 0.02067 of the way.
  EXPECT_NEAR(c.envelope, 0.0206685, 5e-8);
  EXPECT_NEAR(std::log(c.envelope) * kDbPerNeper, -33.69, 0.005);
  EXPECT_EQ(c.gainDb, 0.0);
}

TEST(compressor, KneeEdgesFollowTheThreshold)
{
  const compressor c = configured(-40, 0.25, 4);
  EXPECT_EQ(c.kneeWidth, 10.0);
  EXPECT_EQ(c.kneeLow, -45.0);
  EXPECT_EQ(c.kneeHigh, -35.0);
  EXPECT_EQ(c.slope, 0.75);
}

struct LevelCase
{
  double levelDb;
  double gainDb;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
  *os << c.levelDb << " dB";
}

class SoftKneeFigures : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(SoftKneeFigures, ThresholdMinus40KneeQuarterRatio4)
{
  compressor c = configured(-40, 0.25, 4);
  const double g = gainAtLevel(c, GetParam().levelDb);
  EXPECT_NEAR(g, GetParam().gainDb, 1e-9);
  EXPECT_EQ(c.gainDb, g) << "the result is stored";
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftKneeFigures,
                         ::testing::Values(LevelCase{-80, 0}, LevelCase{-45.5, 0},
                                           LevelCase{-45, 0}, LevelCase{-42, -0.3375},
                                           LevelCase{-40, -0.9375}, LevelCase{-35, -3.75},
                                           LevelCase{-30, -7.5}, LevelCase{-20, -15},
                                           LevelCase{0, -30}, LevelCase{12, -39}));

// The gain curve against its closed form: 0 dB below the knee, the parabola
// -(1 - 1/r)(L - low)^2 / (2 w) across it, (1 - 1/r)(T - L) above, for soft and hard knees.
struct CurveCase
{
  double thresholdDb;
  double kneeFactor;
  double ratio;
};

void PrintTo(const CurveCase& c, std::ostream* os)
{
  *os << "threshold " << c.thresholdDb << " knee " << c.kneeFactor << " ratio " << c.ratio;
}

class GainCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(GainCurve, MatchesTheClosedFormAcrossTheLevels)
{
  const CurveCase& p = GetParam();
  compressor c = configured(p.thresholdDb, p.kneeFactor, p.ratio);
  const double width = -p.thresholdDb * p.kneeFactor;
  const double low = p.thresholdDb - width / 2;
  const double high = p.thresholdDb + width / 2;
  const double s = 1 - 1 / p.ratio;
  // A step of 1/16 dB is exact in binary, so the targets gather no rounding error over the 1921
  // levels.
  for (double target = -100; target <= 20; target += 0.0625)
  {
    const double g = gainAtLevel(c, target);
    const double level = std::log(c.envelope) * kDbPerNeper; // the level the step saw
    double expected = std::fmin(0.0, s * (p.thresholdDb - level));
    // A width of zero or less leaves no knee to blend, so only the straight line applies.
    // Threshold 6 with factor 0.25 gives width -1.5 and edges in reverse order, 6.75 and 5.25.
    if (width > 0 && level > low && level < high)
      expected = -s * (level - low) * (level - low) / (2 * width);
    ASSERT_NEAR(g, expected, 1e-12) << "level " << level;
    ASSERT_LE(g, 0.0);
    ASSERT_EQ(c.slope == s, !(width > 0 && level > low && level < high))
        << "only a step inside the knee scales the slope, level " << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GainCurve,
                         ::testing::Values(CurveCase{-40, 0.25, 4}, CurveCase{-60, 0.25, 4},
                                           CurveCase{-30, 0.5, 10}, CurveCase{-24, 1.0, 2},
                                           CurveCase{-20, 0.0, 3}, CurveCase{0, 0.25, 4},
                                           CurveCase{6, 0.25, 4}, CurveCase{-15, 0.25, 1.5}));

TEST(compressor, ZeroOrPositiveThresholdGivesAHardKnee)
{
  for (double threshold : {0.0, 6.0})
  {
    compressor c = configured(threshold, 0.25, 4);
    EXPECT_LE(c.kneeWidth, 0.0);
    EXPECT_EQ(gainAtLevel(c, threshold - 1), 0.0);
    EXPECT_NEAR(gainAtLevel(c, threshold + 4), -3.0, 1e-12);
  }
}

TEST(compressor, RatioOneGivesZeroDbAtEveryLevelEvenForAZeroEnvelope)
{
  compressor c = configured(-40, 0.25, 1);
  // With ratio 1 the slope is 0, and an envelope of 0 has a level of minus infinity. Their product
  // would be NaN, so the zero envelope needs its own entry here; the bit comparison also rejects
  // -0.0.
  for (double env : {0.0, 1e-300, 1e-3, 0.1, 1.0, 10.0, 1e300})
  {
    c.envelope = env;
    const double g = c.computeGainDb(env);
    EXPECT_EQ(bits(g), bits(0.0)) << "envelope " << env;
  }
}

TEST(compressor, ZeroEnvelopeGivesZeroDb)
{
  compressor c = configured(-40, 0.25, 4);
  EXPECT_EQ(bits(c.computeGainDb(0.0)), bits(0.0));
  EXPECT_EQ(c.envelope, 0.0);
}

TEST(compressor, SilenceAfterLoudInputFallsByTheReleaseCoefficient)
{
  compressor c = configured(-30, 0.25, 4);
  for (int i = 0; i < 2000; ++i)
    c.computeGainDb(1.0);
  double previous = c.envelope;
  double previousGain = c.gainDb;
  // 500 release steps lower the level by about 9 dB, from 0 to -9, which stays above the knee
  // around -30. The gain therefore keeps moving during the whole loop, from -22.5 to about -15.7
  // dB.
  for (int i = 0; i < 500; ++i)
  {
    c.computeGainDb(0.0);
    ASSERT_EQ(c.envelope, previous * c.releaseCoef);
    ASSERT_GE(c.gainDb, previousGain) << "the gain recovers as the level falls";
    previous = c.envelope;
    previousGain = c.gainDb;
  }
}

TEST(compressor, TheScaledKneeSlopeDoesNotCarryOver)
{
  compressor c = configured(-40, 0.25, 4);
  gainAtLevel(c, -42);
  EXPECT_NEAR(c.slope, 0.75 * 0.15, 1e-12) << "inside the knee the step leaves its scaled slope";
  compressor fresh = configured(-40, 0.25, 4);
  // If the scaled slope of 0.1125 were kept, the gain at -30 would be 0.1125 * -10 = -1.125 dB
  // instead of -7.5 dB.
  EXPECT_EQ(gainAtLevel(c, -30), gainAtLevel(fresh, -30));
  EXPECT_EQ(c.slope, 0.75);
}

// The ratio, threshold and knee setters derive the knee only on a change: setting the current
// value must leave the scaled slope of an in-knee step in place.
struct SetterCase
{
  const char* name;
  void (compressor::*set)(double);
  double value;
  bool derives;
  double kneeWidth, kneeLow, kneeHigh, slope;
};

// A slope of 0.1125 is 0.75 * 3 / 20, left by the step at -42 dB, and shows that nothing was
// derived. The other rows show fresh values: threshold -20 with factor 0.25 gives width 5 and
// edges -22.5 and -17.5.
const SetterCase kSetterCases[] = {
    {"SameRatio", &compressor::setRatio, 4, false, 10, -45, -35, 0.1125},
    {"SameThreshold", &compressor::setThreshold, -40, false, 10, -45, -35, 0.1125},
    {"SameKnee", &compressor::setKnee, 0.25, false, 10, -45, -35, 0.1125},
    {"NewRatio", &compressor::setRatio, 2, true, 10, -45, -35, 0.5},
    {"NewThreshold", &compressor::setThreshold, -20, true, 5, -22.5, -17.5, 0.75},
    {"NewKnee", &compressor::setKnee, 0.5, true, 20, -50, -30, 0.75},
};

void PrintTo(const SetterCase& c, std::ostream* os)
{
  *os << c.name;
}

class Setters : public ::testing::TestWithParam<SetterCase>
{
};

TEST_P(Setters, DeriveTheKneeOnlyOnAChange)
{
  const SetterCase& p = GetParam();
  compressor c = configured(-40, 0.25, 4);
  // This in-knee step plants the marker: without it the slope would already be 0.75, and deriving
  // again with unchanged values could not be seen.
  gainAtLevel(c, -42);
  (c.*p.set)(p.value);
  EXPECT_EQ(c.kneeWidth, p.kneeWidth);
  EXPECT_EQ(c.kneeLow, p.kneeLow);
  EXPECT_EQ(c.kneeHigh, p.kneeHigh);
  EXPECT_NEAR(c.slope, p.slope, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, Setters, ::testing::ValuesIn(kSetterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(compressor, NaNRatioAlwaysCountsAsAChange)
{
  compressor c;
  c.setRatio(std::nan(""));
  EXPECT_TRUE(std::isnan(c.ratio));
  EXPECT_TRUE(std::isnan(c.slope));
  // NaN compares unequal to 4, so this call derives again and clears the NaN from the slope.
  c.setRatio(4);
  EXPECT_EQ(c.ratio, 4.0);
  EXPECT_EQ(c.slope, 0.75);
}

TEST(compressor, ThePlugInsIdleSettersOnAFreshObjectChangeNothing)
{
  compressor c;
  c.setThreshold(0);
  // -0.0 equals the stored 0.0, so it is no change and must not replace it; the bitwise comparison
  // below would notice the sign.
  c.setThreshold(-0.0);
  c.setRatio(4);
  c.setKnee(0);
  c.setAttack(5);
  c.setRelease(50);
  c.setHold(0);
  expectSameState(c, compressor());
}

TEST(compressor, AttackIsCountedInSamplesOfA44100Clock)
{
  // A 10 ms attack closes 99 % of a step in 441 samples at any host rate.
  compressor c;
  c.setAttack(10);
  c.setRelease(100);
  EXPECT_EQ(c.attackCoef, std::pow(0.01, 1 / (10 * 44100 * 0.001)));
  for (int i = 0; i < 441; ++i)
    c.computeGainDb(1.0);
  // After 441 steps the remaining distance is 0.01^(441/441) = 0.01, which leaves the envelope at
  // 0.99.
  EXPECT_NEAR(c.envelope, 0.99, 1e-9);
  EXPECT_EQ(c.sampleRate, 44100.0);
}

TEST(compressor, NonFiniteInputGivesZeroDbAndTheEnvelopeStartsAgain)
{
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
  {
    compressor c = configured(-40, 0.25, 4);
    EXPECT_EQ(c.computeGainDb(bad), 0.0);
    // The envelope feeds its own next value, so a NaN or infinity kept here would spoil the
    // following steps too. Starting again from 0 lets 2000 samples of 1.0 bring the gain near 0.75
    // * -40 = -30 dB.
    EXPECT_EQ(bits(c.envelope), bits(0.0));
    for (int i = 0; i < 2000; ++i)
      c.computeGainDb(1.0);
    EXPECT_LT(c.gainDb, -20.0) << "the next finite samples are compressed again";
    c = compressor();
    expectSameState(c, compressor());
    // Assigning a new object also drops the threshold, knee and ratio, so they have to be set
    // again before compression can be expected.
    c = configured(-40, 0.25, 4);
    for (int i = 0; i < 2000; ++i)
      c.computeGainDb(1.0);
    EXPECT_LT(c.gainDb, -20.0) << "after the reset the gain computer works again";
  }
}

TEST(compressor, ResetByAssignmentRestoresEveryMember)
{
  // The setters and the mixed input move the state away from its defaults first, so that a member
  // missed by the assignment would show.
  compressor c = configured(-50, 0.3, 8);
  c.setAttack(1);
  c.setRelease(400);
  c.setHold(2);
  for (int i = 0; i < 300; ++i)
    c.computeGainDb(i % 7 == 0 ? 0.9 : 0.0);
  c = compressor();
  expectSameState(c, compressor());
}

TEST(compressor, ProcessAppliesItsOwnGainThroughTheFollowersVirtualStep)
{
  compressor c = configured(-20, 0.25, 4);
  envFollower& follower = c; // the plug-in's detector path never calls this
  double out = 0;
  for (int i = 0; i < 3000; ++i)
    out = follower.process(0.8);
  // 0.8 is about -1.94 dB, well above the knee, so the gain settles near 0.75 * (-20 + 1.94) =
  // -13.55 dB and the output near 0.168.
  EXPECT_NEAR(c.gainDb, 0.75 * (-20 - std::log(0.8) * kDbPerNeper), 1e-6);
  EXPECT_NEAR(out, 0.8 * std::pow(10.0, c.gainDb / 20), 1e-12);
  // The envelope follows the magnitude, so flipping the sign leaves the settled gain alone and
  // only mirrors the output.
  EXPECT_NEAR(follower.process(-0.8), -out, 1e-12) << "the gain scales the signal's sign too";
}

TEST(compressor, CopyContinuesExactlyAsTheOriginal)
{
  static_assert(std::is_copy_constructible_v<compressor>);
  static_assert(std::is_copy_assignable_v<compressor>);
  compressor a = configured(-35, 0.25, 6);
  for (int i = 0; i < 100; ++i)
    a.computeGainDb(std::sin(i * 0.1));
  compressor b = a;
  for (int i = 0; i < 1000; ++i)
  {
    const double x = std::sin(i * 0.037) * 0.9;
    ASSERT_EQ(bits(a.computeGainDb(x)), bits(b.computeGainDb(x)));
  }
  expectSameState(a, b);
}

TEST(compressor, IsAPolymorphicPlainValueWithTheMembersInOrder)
{
  static_assert(std::is_polymorphic_v<envFollower>);
  // Without a virtual destructor, a compressor must not be deleted through an envFollower pointer.
  static_assert(!std::has_virtual_destructor_v<envFollower>);
  static_assert(std::is_base_of_v<envFollower, compressor>);
  static_assert(std::is_same_v<decltype(envFollower::holdCounter), std::int32_t>);
  static_assert(std::is_same_v<decltype(envFollower::holdSamples), std::int32_t>);
  // One table pointer, four doubles and two 32-bit counters; then eight doubles.
  static_assert(sizeof(envFollower) == 48);
  static_assert(sizeof(compressor) == 112);

  const compressor c;
  // offsetof is only guaranteed for standard-layout types, which a class with virtual functions is
  // not, so the offsets are measured on a real object. The table pointer fills bytes 0 to 7, and
  // the first member starts at 8.
  const auto at = [&c](const void* member)
  { return static_cast<const char*>(member) - reinterpret_cast<const char*>(&c); };
  const std::vector<std::ptrdiff_t> offsets = {
      at(&c.attackCoef),  at(&c.releaseCoef), at(&c.envelope),  at(&c.sampleRate),
      at(&c.holdCounter), at(&c.holdSamples), at(&c.gainDb),    at(&c.kneeFactor),
      at(&c.ratio),       at(&c.thresholdDb), at(&c.kneeWidth), at(&c.kneeLow),
      at(&c.kneeHigh),    at(&c.slope)};
  const std::vector<std::ptrdiff_t> expected = {8,  16, 24, 32, 40, 44, 48,
                                                56, 64, 72, 80, 88, 96, 104};
  EXPECT_EQ(offsets, expected);
}

} // namespace
