/*
 * Checks the envelope follower one step at a time and over whole time constants. The step tests
 * set envelope, holdCounter and holdSamples by hand, call process() once and compare what it
 * returns and what it leaves behind. Later tests go through init(), or through setHold() on a
 * compressor, to check how milliseconds become coefficients and sample counts. A moving envelope
 * is expected to follow (envelope - |x|) * coef + |x|, with attackCoef on a rise and releaseCoef
 * on a fall after the hold.
 */
#include "envFollower.h"
#include "Bits.h"
#include "compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace
{

TEST(envFollower, FreshCoefficientsAreThoseOfFiveAndFiftyMsAt44100)
{
  const envFollower f;
  EXPECT_EQ(f.attackCoef, std::pow(0.01, 1 / (5 * 44100 * 0.001)));
  EXPECT_EQ(f.releaseCoef, std::pow(0.01, 1 / (50 * 44100 * 0.001)));
  EXPECT_EQ(f.envelope, 0.0);
  EXPECT_EQ(f.sampleRate, 44100.0);
  EXPECT_EQ(f.holdCounter, 0);
  EXPECT_EQ(f.holdSamples, 0);
}

struct StepCase
{
  // Goes into the gtest name of the case, so it must be made of letters and digits and be unique
  // in the table.
  const char* name;
  double envelope;
  std::int32_t holdCounter;
  std::int32_t holdSamples;
  double x;
  double expectedEnvelope; // NaN: the envelope must become NaN
  std::int32_t expectedCounter;
};

// gtest finds this overload through the namespace of its argument, so it must stay beside
// StepCase; without it a failure would print the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os)
{
  *os << c.name;
}

// Must stay above the table: globals of one source file are initialised in order of definition,
// and the rows read its coefficients.
const envFollower kFresh;

// A rise needs |x| above the envelope and sets the counter to 0. Otherwise the counter goes up
// while it is below holdSamples, with the envelope untouched, and after that the release runs. So
// 0.5 with input -0.5 and a hold of 3 just counts from 0 to 1, while a counter already at 3 gives
// 0.5 * releaseCoef and stays at 3.
const StepCase kStepCases[] = {
    {"RiseFromZero", 0.0, 0, 0, 1.0, 1.0 - kFresh.attackCoef, 0},
    {"NegativeInputRisesByItsMagnitude", 0.0, 0, 0, -1.0, 1.0 - kFresh.attackCoef, 0},
    {"EqualInputIsNoRiseAndKeepsTheEnvelope", 0.5, 0, 0, 0.5, 0.5, 0},
    {"EqualInputCountsAsHold", 0.5, 0, 3, -0.5, 0.5, 1},
    {"SilenceReleasesByTheCoefficient", 0.5, 0, 0, 0.0, 0.5 * kFresh.releaseCoef, 0},
    {"HoldRunOutReleases", 0.5, 3, 3, 0.0, 0.5 * kFresh.releaseCoef, 3},
    {"RiseRestartsTheHold", 0.5, 2, 3, 1.0, (0.5 - 1.0) * kFresh.attackCoef + 1.0, 0},
    {"NaNInputSetsTheEnvelopeBackToZero", 0.5, 0, 0, std::nan(""), 0.0, 0},
    {"InfiniteInputSetsTheEnvelopeBackToZero", 0.5, 0, 0, std::numeric_limits<double>::infinity(),
     0.0, 0},
};

class EnvelopeStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(EnvelopeStep, MovesAsTheBranchesSay)
{
  const StepCase& c = GetParam();
  envFollower f;
  f.envelope = c.envelope;
  f.holdCounter = c.holdCounter;
  f.holdSamples = c.holdSamples;
  const double out = f.process(c.x);
  if (std::isnan(c.expectedEnvelope))
    EXPECT_TRUE(std::isnan(f.envelope));
  else
    EXPECT_EQ(f.envelope, c.expectedEnvelope);
  EXPECT_EQ(bits(out), bits(f.envelope)) << "returns the new envelope";
  EXPECT_EQ(f.holdCounter, c.expectedCounter);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(envFollower, FreshStepWithOneGivesOneAttackStep)
{
  envFollower f;
  EXPECT_NEAR(f.process(1.0), 0.0206685, 5e-8);
}

TEST(envFollower, HoldKeepsTheEnvelopeForHoldSamplesThenReleases)
{
  envFollower f;
  f.holdSamples = 3;
  f.envelope = 0.5;
  // (0.5 - 1.0) * 0.97933 + 1.0 is about 0.5103, so each 0.25 that follows is below the envelope
  // and uses up one hold sample.
  const double peak = f.process(1.0);
  for (int i = 1; i <= 3; ++i)
  {
    EXPECT_EQ(f.process(0.25), peak) << "hold sample " << i;
    EXPECT_EQ(f.holdCounter, i);
  }
  EXPECT_LT(f.process(0.25), peak) << "falls on the fourth lower sample";
  EXPECT_EQ(f.holdCounter, 3);
}

// After ms * rate / 1000 samples the envelope has closed 99 % of a step, both ways.
struct TimingCase
{
  double attackMs;
  double releaseMs;
  double rate;
  int attackSamples;
  int releaseSamples;
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
  *os << c.attackMs << " ms / " << c.releaseMs << " ms at " << c.rate << " Hz";
}

class Timing : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(Timing, NinetyNinePercentInTheGivenTime)
{
  const TimingCase& c = GetParam();
  envFollower f;
  // A coefficient is 0.01^(1 / samples), so 441 steps for 10 ms at 44100 Hz leave 0.01 of the
  // distance to the input, which puts the envelope at 0.99. The hold of 0.0 lets the later fall
  // start on its first sample.
  f.init(0, c.attackMs, c.releaseMs, 0.0, c.rate);
  for (int i = 0; i < c.attackSamples; ++i)
    f.process(1.0);
  EXPECT_NEAR(f.envelope, 0.99, 1e-9);
  f.envelope = 1.0;
  for (int i = 0; i < c.releaseSamples; ++i)
    f.process(0.0);
  EXPECT_NEAR(f.envelope, 0.01, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, Timing,
                         ::testing::Values(TimingCase{10, 100, 44100, 441, 4410},
                                           TimingCase{2, 50, 48000, 96, 2400},
                                           TimingCase{10, 20, 96000, 960, 1920}));

TEST(envFollower, InitWithThePlugInsOwnSettingsChangesNothing)
{
  envFollower f;
  f.init(0, 5, 50, 0, 44100);
  EXPECT_EQ(f.attackCoef, kFresh.attackCoef);
  EXPECT_EQ(f.releaseCoef, kFresh.releaseCoef);
  EXPECT_EQ(f.envelope, 0.0);
  EXPECT_EQ(f.sampleRate, 44100.0);
  EXPECT_EQ(f.holdCounter, 0);
  EXPECT_EQ(f.holdSamples, 0);
}

TEST(envFollower, InitRetimesAndClearsButLeavesTheGainComputerAlone)
{
  compressor c;
  c.setThreshold(-20);
  c.setKnee(0.5);
  c.holdSamples = 2;
  c.computeGainDb(1.0);
  c.computeGainDb(0.5);
  // Taken after the two samples have moved the gain and before init(), so the last eight checks
  // compare against a gain computer in use.
  const compressor before = c;

  c.init(7, 1, 2, 3, 48000);
  EXPECT_EQ(c.sampleRate, 48000.0);
  EXPECT_EQ(c.attackCoef, std::pow(0.01, 1 / (48000 * 1 * 0.001)));
  EXPECT_EQ(c.releaseCoef, std::pow(0.01, 1 / (48000 * 2 * 0.001)));
  EXPECT_EQ(c.holdSamples, 144);
  EXPECT_EQ(c.envelope, 0.0);
  EXPECT_EQ(c.holdCounter, 0);
  EXPECT_EQ(c.gainDb, before.gainDb);
  EXPECT_EQ(c.kneeFactor, before.kneeFactor);
  EXPECT_EQ(c.ratio, before.ratio);
  EXPECT_EQ(c.thresholdDb, before.thresholdDb);
  EXPECT_EQ(c.kneeWidth, before.kneeWidth);
  EXPECT_EQ(c.kneeLow, before.kneeLow);
  EXPECT_EQ(c.kneeHigh, before.kneeHigh);
  EXPECT_EQ(c.slope, before.slope);
}

// Hold lengths are truncated toward zero; out-of-range ones saturate instead of being undefined.
struct HoldCase
{
  double ms;
  double rate;
  std::int32_t samples;
};

void PrintTo(const HoldCase& c, std::ostream* os)
{
  *os << c.ms << " ms at " << c.rate << " Hz";
}

class HoldLength : public ::testing::TestWithParam<HoldCase>
{
};

TEST_P(HoldLength, InitAndSetHoldTruncateTowardZero)
{
  const HoldCase& c = GetParam();
  envFollower f;
  f.init(0, 5, 50, c.ms, c.rate);
  EXPECT_EQ(f.holdSamples, c.samples);

  compressor comp;
  comp.sampleRate = c.rate;
  comp.setHold(c.ms);
  EXPECT_EQ(comp.holdSamples, c.samples);
}

constexpr double kBig = 1e300;
// 0.02 ms at 44100 Hz is 0.882 samples and gives 0; -1 ms is -44.1 and gives -44, where rounding
// down would give -45.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldLength,
    ::testing::Values(HoldCase{0, 44100, 0}, HoldCase{10, 44100, 441}, HoldCase{1, 48000, 48},
                      HoldCase{0.0227, 44100, 1}, HoldCase{0.02, 44100, 0},
                      HoldCase{-1, 44100, -44}, HoldCase{std::nan(""), 44100, 0},
                      HoldCase{kBig, 44100, std::numeric_limits<std::int32_t>::max()},
                      HoldCase{-kBig, 44100, std::numeric_limits<std::int32_t>::min()}));

TEST(envFollower, NegativeHoldMeansNoHold)
{
  envFollower f;
  // A counter of 0 is not below -44, so the first lower sample already releases and the counter
  // stays at 0.
  f.holdSamples = -44;
  f.process(1.0);
  const double peak = f.envelope;
  EXPECT_LT(f.process(0.0), peak);
  EXPECT_EQ(f.holdCounter, 0);
}

} // namespace
