// The recursive stages after a non-finite value: the high-pass section's state and the envelope go
// back to 0, and from the next finite sample on the stage runs exactly as a stage that started
// from 0. Finite states, however large, are left alone.

#include "Bits.h"
#include "compressor.h"
#include "envFollower.h"
#include "svFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

std::vector<double> randomSignal(int n, double amplitude, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v)
    x = dist(rng);
  return v;
}

struct SectionCase
{
  const char* name;
  double ic1eq, ic2eq; // the state before the step
  double x;
  bool resets; // false: the step's state is what the formulas give
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
  *os << c.name;
}

const SectionCase kSectionCases[] = {
    {"NaNInput", 0.25, -0.125, kNaN, true},
    {"InfiniteInput", 0.25, -0.125, kInf, true},
    {"MinusInfiniteInput", 0.25, -0.125, -kInf, true},
    {"NaNInTheState", kNaN, 0.0, 0.5, true},
    {"InfinityInTheSecondState", 0.0, kInf, 0.5, true},
    // 2 * band overflows although every value going in is finite.
    {"FiniteStateThatOverflows", 1.7e308, 0.0, 0.0, true},
    {"HugeFiniteStateStays", 1e300, -1e299, 1.0, false},
    {"HugeFiniteInputStays", 0.0, 0.0, 1e300, false},
};

class SectionAfterBadStep : public ::testing::TestWithParam<SectionCase>
{
};

TEST_P(SectionAfterBadStep, ContinuesLikeAFreshSection)
{
  const SectionCase& c = GetParam();
  svFilter f;
  f.setHighPass(5, 0.7, 48000);
  f.ic1eq = c.ic1eq;
  f.ic2eq = c.ic2eq;

  // The literal step, written out, for the state it would leave.
  const double t = c.x - c.ic2eq;
  const double band = f.a1 * c.ic1eq + f.a2 * t;
  const double low = f.a3 * t + (f.a2 * c.ic1eq + c.ic2eq);
  const double literal1 = 2 * band - c.ic1eq;
  const double literal2 = 2 * low - c.ic2eq;
  const double literalOut = (f.m0 * c.x + f.m1 * band) + f.m2 * low;

  const double out = f.process(c.x);
  const bool bothNaN = std::isnan(out) && std::isnan(literalOut);
  EXPECT_TRUE(bothNaN || bits(out) == bits(literalOut)) << "the step's own sample is unchanged";
  if (!c.resets)
  {
    EXPECT_EQ(bits(f.ic1eq), bits(literal1));
    EXPECT_EQ(bits(f.ic2eq), bits(literal2));
    return;
  }
  EXPECT_EQ(bits(f.ic1eq), bits(0.0));
  EXPECT_EQ(bits(f.ic2eq), bits(0.0));

  svFilter fresh;
  fresh.setHighPass(5, 0.7, 48000);
  const std::vector<double> signal = randomSignal(500, 1.0, 7);
  for (size_t i = 0; i < signal.size(); ++i)
    ASSERT_EQ(bits(f.process(signal[i])), bits(fresh.process(signal[i]))) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionAfterBadStep, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(svFilterRecovery, ALoudFiniteSignalIsNeverReset)
{
  // Both sections of the plug-in at full scale and far beyond: the state always follows the
  // formulas, written out here without any check.
  for (double amplitude : {1.0, 1e6, 1e100})
  {
    svFilter f;
    f.setHighPass(15, 0.775, 44100);
    double ic1 = 0, ic2 = 0;
    const std::vector<double> signal = randomSignal(4000, amplitude, 11);
    for (size_t i = 0; i < signal.size(); ++i)
    {
      const double x = signal[i];
      const double t = x - ic2;
      const double band = f.a1 * ic1 + f.a2 * t;
      const double low = f.a3 * t + (f.a2 * ic1 + ic2);
      ic1 = 2 * band - ic1;
      ic2 = 2 * low - ic2;
      const double expected = (f.m0 * x + f.m1 * band) + f.m2 * low;
      ASSERT_EQ(bits(f.process(x)), bits(expected)) << "amplitude " << amplitude << ", " << i;
      ASSERT_EQ(bits(f.ic1eq), bits(ic1));
      ASSERT_EQ(bits(f.ic2eq), bits(ic2));
    }
  }
}

struct EnvelopeCase
{
  const char* name;
  double envelope;
  std::int32_t holdCounter, holdSamples;
  double x;
  double expectedEnvelope;
  std::int32_t expectedCounter;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os)
{
  *os << c.name;
}

const EnvelopeCase kEnvelopeCases[] = {
    {"NaNOnTheReleaseBranch", 0.5, 0, 0, kNaN, 0.0, 0},
    {"InfinityIsARise", 0.5, 2, 3, kInf, 0.0, 0},
    {"MinusInfinityIsARise", 0.5, 0, 0, -kInf, 0.0, 0},
    // While holding the envelope is not touched, so a NaN does no harm and nothing is reset.
    {"NaNWhileHolding", 0.5, 1, 3, kNaN, 0.5, 2},
    {"NaNEnvelopeClearsOnTheNextStep", kNaN, 0, 0, 0.25, 0.0, 0},
    {"InfiniteEnvelopeClearsOnTheNextStep", kInf, 0, 0, 0.25, 0.0, 0},
    {"HugeFiniteInputStays", 0.0, 0, 0, 1e308, (0.0 - 1e308) * 0.9793314582608171 + 1e308, 0},
};

class EnvelopeAfterBadStep : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(EnvelopeAfterBadStep, GoesBackToZero)
{
  const EnvelopeCase& c = GetParam();
  envFollower f;
  f.envelope = c.envelope;
  f.holdCounter = c.holdCounter;
  f.holdSamples = c.holdSamples;
  const double out = f.process(c.x);
  EXPECT_EQ(bits(f.envelope), bits(c.expectedEnvelope));
  EXPECT_EQ(bits(out), bits(f.envelope)) << "returns the envelope it keeps";
  EXPECT_EQ(f.holdCounter, c.expectedCounter);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeAfterBadStep, ::testing::ValuesIn(kEnvelopeCases),
                         [](const auto& info) { return std::string(info.param.name); });

compressor configured()
{
  compressor c;
  c.setAttack(2);
  c.setRelease(80);
  c.setRatio(6);
  c.setThreshold(-30);
  c.setKnee(1.0 / 6);
  return c;
}

TEST(compressorRecovery, AfterABadDetectorTheGainIsThatOfAZeroEnvelope)
{
  for (double bad : {kNaN, kInf, -kInf})
  {
    compressor c = configured();
    const std::vector<double> loud = randomSignal(300, 2.0, 3);
    for (double x : loud)
      c.computeGainDb(x);
    ASSERT_LT(c.gainDb, -5.0) << "compressing before the bad sample";

    // The twin is the same gain computer with its envelope at 0 instead of the bad step.
    compressor twin = c;
    twin.envelope = 0.0;
    EXPECT_EQ(bits(c.computeGainDb(bad)), bits(0.0));
    EXPECT_EQ(bits(c.envelope), bits(0.0));
    EXPECT_EQ(bits(twin.computeGainDb(0.0)), bits(0.0));

    const std::vector<double> after = randomSignal(3000, 2.0, 5);
    for (size_t i = 0; i < after.size(); ++i)
    {
      ASSERT_EQ(bits(c.computeGainDb(after[i])), bits(twin.computeGainDb(after[i])))
          << "sample " << i;
      ASSERT_EQ(bits(c.envelope), bits(twin.envelope));
    }
    EXPECT_LT(c.gainDb, -5.0) << "compressing again without a reset";
  }
}

TEST(compressorRecovery, ProcessCompressesAgainAfterTheBadSample)
{
  compressor c = configured();
  EXPECT_TRUE(std::isnan(c.process(kNaN))) << "the bad sample is its own signal";
  EXPECT_FALSE(std::isfinite(c.process(kInf)));
  double in = 0, out = 0;
  for (double x : randomSignal(3000, 1.0, 9))
  {
    const double y = c.process(x);
    ASSERT_TRUE(std::isfinite(y));
    in += x * x;
    out += y * y;
  }
  EXPECT_LT(out, 0.5 * in) << "the gain is below 0 dB again";
}

} // namespace
