// The reference's two answers to a non-finite value: by default the literal formulas, whose
// recursive stages stay non-finite; with recovery on, the shipped classes' behaviour, stage by
// stage bit for bit on streams that mix finite and non-finite values, and the block routine
// finite again within the half-band filters' history.

#include "ReferenceBits.h"
#include "ReferenceGainComputer.h"
#include "ReferenceHighPass.h"
#include "ReferenceTovrel.h"
#include "compressor.h"
#include "svFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using reference::bitsOf;
using reference::ReferenceGainComputer;
using reference::ReferenceHighPass;
using reference::ReferenceTovrel;

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

bool sameOrBothNaN(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

// Mostly ordinary samples, now and then a NaN, an infinity or a value that overflows.
std::vector<double> hostileStream(int n, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> signal(-1.5, 1.5);
  std::uniform_int_distribution<int> pick(0, 199);
  const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e200};
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v)
  {
    const int p = pick(rng);
    x = p < 5 ? bad[p] : signal(rng);
  }
  return v;
}

TEST(ReferenceRecovery, OffByDefaultTheStatesStayNonFinite)
{
  ReferenceHighPass hp;
  hp.setHighPass(5, 0.7, 48000);
  hp.process(kNaN);
  for (int i = 0; i < 1000; ++i)
    ASSERT_TRUE(std::isnan(hp.process(0.5))) << "step " << i;

  ReferenceGainComputer gc;
  gc.computeGainDb(kInf);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(gc.computeGainDb(1.0), 0.0);
  EXPECT_TRUE(std::isnan(gc.envelope));
}

TEST(ReferenceRecovery, HighPassMatchesTheShippedSectionThroughBadValues)
{
  const double cases[][2] = {{5, 0.7}, {15, 0.775}};
  for (const auto& c : cases)
  {
    ReferenceHighPass ref;
    ref.recover = true;
    svFilter shipped;
    ref.setHighPass(c[0], c[1], 44100);
    shipped.setHighPass(c[0], c[1], 44100);
    const std::vector<double> stream = hostileStream(20000, 21);
    for (size_t i = 0; i < stream.size(); ++i)
    {
      ASSERT_TRUE(sameOrBothNaN(ref.process(stream[i]), shipped.process(stream[i])))
          << "cutoff " << c[0] << ", sample " << i;
      ASSERT_EQ(bitsOf(ref.ic1eq), bitsOf(shipped.ic1eq));
      ASSERT_EQ(bitsOf(ref.ic2eq), bitsOf(shipped.ic2eq));
    }
  }
}

TEST(ReferenceRecovery, GainComputerMatchesTheShippedOneThroughBadValues)
{
  ReferenceGainComputer ref;
  ref.recover = true;
  compressor shipped;
  const std::vector<double> stream = hostileStream(20000, 22);
  int resets = 0;
  for (size_t i = 0; i < stream.size(); ++i)
  {
    const double x = stream[i] * 3; // loud enough to compress
    ASSERT_EQ(bitsOf(ref.computeGainDb(x)), bitsOf(shipped.computeGainDb(x))) << "sample " << i;
    ASSERT_EQ(bitsOf(ref.envelope), bitsOf(shipped.envelope));
    resets += !std::isfinite(x) ? 1 : 0;
    ref.setRatio(8);
    shipped.setRatio(8);
    ref.setThreshold(-20);
    shipped.setThreshold(-20);
    ref.setKnee(0.125);
    shipped.setKnee(0.125);
  }
  EXPECT_GT(resets, 50) << "the stream exercised the recovery";
}

struct Buffers
{
  explicit Buffers(int n) : in(4, std::vector<double>(static_cast<size_t>(n))), out(2, in[0]) {}
  std::vector<std::vector<double>> in, out;
};

void run(ReferenceTovrel& t, Buffers& b, int n)
{
  const std::array<const double*, 4> ins = {b.in[0].data(), b.in[1].data(), b.in[2].data(),
                                            b.in[3].data()};
  const std::array<double*, 2> outs = {b.out[0].data(), b.out[1].data()};
  t.processBlock(ins.data(), outs.data(), n, 48000);
}

// Index of the first sample from which every later output is finite; -1 if none.
int finiteFrom(const Buffers& b, int n)
{
  int from = -1;
  for (int i = n - 1; i >= 0; --i)
  {
    if (!std::isfinite(b.out[0][static_cast<size_t>(i)]) ||
        !std::isfinite(b.out[1][static_cast<size_t>(i)]))
      break;
    from = i;
  }
  return from;
}

TEST(ReferenceRecovery, BlockRoutineIsFiniteAgainAfterTheHalfBandHistory)
{
  for (int oversampling : {0, 1})
  {
    for (bool recover : {false, true})
    {
      ReferenceTovrel t;
      t.setRecovery(recover);
      ReferenceTovrel::Params p;
      p.threshold = -20;
      p.oversampling = oversampling;
      t.setParams(p);
      const int n = 1000;
      Buffers b(n);
      std::mt19937_64 rng(5);
      std::uniform_real_distribution<double> dist(-0.9, 0.9);
      for (auto& c : b.in)
        for (double& x : c)
          x = dist(rng);
      b.in[0][100] = kNaN;
      run(t, b, n);
      SCOPED_TRACE(testing::Message()
                   << "oversampling " << oversampling << ", recover " << recover);
      const int from = finiteFrom(b, n);
      if (!recover)
      {
        EXPECT_EQ(from, -1) << "the literal formulas never recover";
        continue;
      }
      // The input is finite again from sample 101. Oversampling, each half-band filter holds
      // the bad value for 129 calls, two calls per sample; otherwise only the bad sample's own
      // output is spoiled.
      EXPECT_GT(from, 100);
      EXPECT_LE(from - 101, oversampling ? 130 : 0);
    }
  }
}

TEST(ReferenceRecovery, ResetKeepsTheChoice)
{
  ReferenceTovrel t;
  t.setRecovery(true);
  t.reset();
  EXPECT_TRUE(t.recovery());
  EXPECT_TRUE(t.gainComputer().recover);
  t.setRecovery(false);
  t.reset();
  EXPECT_FALSE(t.gainComputer().recover);
  EXPECT_FALSE(t.mHighPass15R.recover);
}

} // namespace
