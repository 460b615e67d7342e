#include "OSAA.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <ostream>
#include <random>
#include <type_traits>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

// The half-band taps as listed, by distance from the centre tap (64): n = 1, 3, ..., 63.
constexpr double kOddTaps[32] = {
    0.317956, -0.105047, 0.061915, -0.043056, 0.032309, -0.025272, 0.020254, -0.016470,
    0.013505, -0.011119, 0.009163, -0.007542, 0.006187, -0.005051, 0.004099, -0.003301,
    0.002635, -0.002082, 0.001627, -0.001255, 0.000954, -0.000713, 0.000524, -0.000377,
    0.000264, -0.000180, 0.000118, -0.000075, 0.000045, -0.000025, 0.000012, -0.000005};

// Tap k of the full 129-tap response.
double tap(int k)
{
  const int n = std::abs(64 - k);
  if (n == 0)
    return 0.5;
  return n % 2 == 1 ? kOddTaps[(n - 1) / 2] : 0.0;
}

// Straightforward filter kept in a deque, newest first: the same sum in the same order, written
// without the shifting array or the stored coefficients.
class ReferenceHalfBand
{
public:
  double step(double x)
  {
    offset = -offset;
    samples.push_front(x + offset);
    samples.pop_back();
    double y = tap(0) * (samples[0] + samples[128]);
    for (int k = 1; k <= 63; ++k)
      y += tap(k) * (samples[k] + samples[128 - k]);
    y += tap(64) * samples[64];
    return y - offset;
  }

private:
  std::deque<double> samples = std::deque<double>(129, 0.0);
  double offset = 1e-15;
};

TEST(OSAA, MatchesTheDirectReferenceBitForBit)
{
  std::mt19937_64 rng(1234);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  OSAA filter;
  ReferenceHalfBand reference;
  for (int i = 0; i < 5000; ++i)
  {
    double x = uniform(rng);
    if (i % 500 == 7)
      x *= 1e6; // occasional large samples
    if (i % 300 < 20)
      x = 0.0; // and stretches of silence, where only the offsets remain
    ASSERT_EQ(bits(filter.process(x)), bits(reference.step(x))) << "call " << i + 1;
  }
}

TEST(OSAA, CoefficientsHoldTheTableOnlyAfterTheFirstCall)
{
  OSAA filter;
  for (double c : filter.coefficients)
    ASSERT_EQ(c, 0.0);
  filter.process(0.25);
  for (int k = 0; k < OSAA::taps; ++k)
    EXPECT_EQ(filter.coefficients[k], k <= 64 ? tap(k) : 0.0) << "coefficient " << k;
}

TEST(OSAA, ZerosGiveOnlyTheAlternatingResidue)
{
  OSAA filter;
  EXPECT_EQ(filter.process(0.0), 1e-15) << "the first call returns exactly the negated offset";
  for (int call = 2; call <= 400; ++call)
  {
    const double y = filter.process(0.0);
    ASSERT_EQ(std::copysign(1.0, y), call % 2 == 1 ? 1.0 : -1.0) << "call " << call;
    // While the history fills, the stored offsets add up to a quarter of the residue at most;
    // once it is full the filter all but removes them (gain 6e-6 at half the call rate).
    ASSERT_NEAR(std::fabs(y), 1e-15, call < 129 ? 3e-16 : 1e-20) << "call " << call;
  }
}

TEST(OSAA, ImpulseResponseIsTheTapsInOrderPlusTheResidue)
{
  OSAA filter;
  int peakCall = 0;
  double peak = 0;
  for (int call = 1; call <= 300; ++call)
  {
    const double y = filter.process(call == 1 ? 1.0 : 0.0);
    const double residue = -filter.denormal;
    const double expected = call <= 129 ? tap(call - 1) : 0.0;
    // The stored offsets disturb the residue by a quarter of it at most while the history fills.
    ASSERT_NEAR(y, expected + residue, call <= 129 ? 5e-16 : 1e-20) << "call " << call;
    if (y > peak)
    {
      peak = y;
      peakCall = call;
    }
  }
  EXPECT_EQ(peakCall, 65);
  EXPECT_NEAR(peak, 0.5, 2e-15);
}

TEST(OSAA, InterpolatedFirstOfEachPairIsTheInput32SamplesEarlier)
{
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  OSAA up;
  std::vector<double> input;
  for (int m = 0; m < 2000; ++m)
  {
    input.push_back(uniform(rng));
    const double first = 2 * up.process(input.back());
    up.process(0.0);
    const double earlier = m >= 32 ? input[m - 32] : 0.0;
    ASSERT_NEAR(first, earlier, 3e-15) << "pair " << m;
  }
}

// Interpolation, unit gain at the doubled rate, decimation keeping the first output of each pair.
class Oversampler
{
public:
  double step(double x)
  {
    const double a = 2 * up.process(x);
    const double b = 2 * up.process(0.0);
    const double kept = down.process(a);
    down.process(b);
    return kept;
  }
  OSAA up;
  OSAA down;
};

TEST(OSAA, OversamplingChainDelaysBy64HostSamples)
{
  Oversampler chain;
  std::vector<double> input;
  for (int n = 0; n < 3000; ++n)
  {
    input.push_back(std::sin(2 * kPi * 0.1 * n));
    const double out = chain.step(input.back());
    if (n >= 200)
    {
      ASSERT_NEAR(out, input[n - 64], 1e-5) << "sample " << n;
    }
  }
}

TEST(OSAA, OversamplingChainSettlesAtItsZeroFrequencyGain)
{
  Oversampler chain;
  double out = 0;
  for (int n = 0; n < 400; ++n)
    out = chain.step(1.0);
  EXPECT_NEAR(out, 0.999988, 5e-7);
}

TEST(OSAA, DecimatedZerosCarryAConstantPositiveResidue)
{
  // Called in pairs from construction on, every kept (first) call runs with the offset at -1e-15.
  OSAA down;
  for (int pair = 0; pair < 300; ++pair)
  {
    const double kept = down.process(0.0);
    down.process(0.0);
    ASSERT_GT(kept, 0.0) << "pair " << pair;
    ASSERT_NEAR(kept, 1e-15, pair < 64 ? 3e-16 : 1e-20) << "pair " << pair;
  }
}

TEST(OSAA, InfinityStaysInTheHistoryFor129Calls)
{
  OSAA filter;
  for (int i = 0; i < 50; ++i)
    filter.process(0.1);
  for (int call = 1; call <= 300; ++call)
  {
    const double y = filter.process(call == 1 ? std::numeric_limits<double>::infinity() : 0.1);
    ASSERT_EQ(std::isfinite(y), call >= 130) << "call " << call;
  }
}

// Zero-phase response A(f) measured with a cosine: after the fill, y[n] = A cos(w (n - 64)).
double measuredResponse(double cyclesPerCall)
{
  OSAA filter;
  const double w = 2 * kPi * cyclesPerCall;
  double num = 0;
  double den = 0;
  for (int n = 0; n < 4200; ++n)
  {
    const double y = filter.process(std::cos(w * n));
    if (n >= 200)
    {
      const double ref = std::cos(w * (n - 64));
      num += y * ref;
      den += ref * ref;
    }
  }
  return num / den;
}

struct ResponseCase
{
  double frequency; // in units of the call rate
  double low;
  double high;
};

void PrintTo(const ResponseCase& c, std::ostream* os)
{
  *os << c.frequency << " of the call rate";
}

class Response : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(Response, StaysWithinItsBand)
{
  const double a = measuredResponse(GetParam().frequency);
  EXPECT_GE(a, GetParam().low);
  EXPECT_LE(a, GetParam().high);
}

constexpr double kStop = 1.66e-5; // 95.6 dB down
INSTANTIATE_TEST_SUITE_P(Cases, Response,
                         ::testing::Values(ResponseCase{0.0, 0.9999935, 0.9999945},
                                           ResponseCase{0.05, 1 - 1.7e-5, 1 + 1.7e-5},
                                           ResponseCase{0.15, 1 - 1.7e-5, 1 + 1.7e-5},
                                           ResponseCase{0.225, 1 - 1.7e-5, 1 + 1.7e-5},
                                           ResponseCase{0.25, 0.5 - 1e-12, 0.5 + 1e-12},
                                           ResponseCase{0.275, -kStop, kStop},
                                           ResponseCase{0.35, -kStop, kStop},
                                           ResponseCase{0.45, -kStop, kStop},
                                           ResponseCase{0.5, 5.5e-6, 6.5e-6}));

TEST(OSAA, ResponsesAtMirroredFrequenciesAddUpToOne)
{
  for (double f : {0.03, 0.11, 0.2, 0.24})
    EXPECT_NEAR(measuredResponse(f) + measuredResponse(0.5 - f), 1.0, 1e-12) << "f " << f;
}

TEST(OSAA, IsAPlainValueWithTheMembersInOrder)
{
  static_assert(std::is_trivially_copyable_v<OSAA>);
  static_assert(std::is_standard_layout_v<OSAA>);
  static_assert(!std::is_polymorphic_v<OSAA>);
  static_assert(offsetof(OSAA, denormal) == 0);
  static_assert(offsetof(OSAA, history) == 8);
  static_assert(offsetof(OSAA, coefficients) == 8 + 129 * 8);
  static_assert(sizeof(OSAA) == 8 + 2 * 129 * 8);

  const OSAA fresh;
  EXPECT_EQ(fresh.denormal, 1e-15);
  for (double h : fresh.history)
    ASSERT_EQ(h, 0.0);

  // A copy taken mid-stream continues exactly as the original.
  OSAA a;
  for (int i = 0; i < 77; ++i)
    a.process(std::sin(i * 0.3));
  OSAA b = a;
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(bits(a.process(std::cos(i * 0.2))), bits(b.process(std::cos(i * 0.2))));
}

} // namespace
