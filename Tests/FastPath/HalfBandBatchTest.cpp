// The half-band batch steps against the same calls of OSAA::process, one at a time: every output
// and every member bit for bit, on every instruction set, for fresh and used filters, batches of
// every size, and samples that stop zero taps from being skipped (NaN, infinities, values near
// the overflow of a pair sum), as well as histories that do not follow the pair pattern.

#include "HalfBandBatch.h"
#include "LaneTests.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

using fastpath::Isas;
using fastpath::Name;
using fastpath::SameBits;

using simd::Isa;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "Equal" for outputs: the same bits, or NaN on both sides (the sign and payload of a NaN depend
// on the operand order a compiler picks for a commutative operation).
bool SameOutput(double a, double b)
{
  return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

bool SameMembers(const OSAA& a, const OSAA& b)
{
  return std::memcmp(&a, &b, sizeof(OSAA)) == 0;
}

// What feeds the filters.
enum class Feed
{
  Uniform,     // -1..1
  Silence,     // zeros: only the offsets remain
  Loud,        // up to 1e6
  NaNBursts,   // runs of NaN
  InfBursts,   // runs of +-infinity
  NearOverflow // samples around 2^1022, where pair sums of two may or may not overflow
};

struct BatchCase
{
  const char* name;
  Feed feed;
  int minBatch;
  int maxBatch;
  int prerun;      // single calls before the batches (0: a fresh filter)
  bool oddPrerun;  // one extra single call, so the history is off the pair pattern
  double denormal; // the offset the filters start with
  int totalFrames;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
  *os << c.name;
}

double Sample(Feed feed, std::mt19937_64& rng, int index)
{
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const double u = uniform(rng);
  switch (feed)
  {
  case Feed::Uniform:
    return u;
  case Feed::Silence:
    return 0.0;
  case Feed::Loud:
    return u * 1e6;
  case Feed::NaNBursts:
    return index % 700 < 3 ? kNaN : u;
  case Feed::InfBursts:
    return index % 500 < 2 ? (index % 1000 < 500 ? kInf : -kInf) : u;
  case Feed::NearOverflow:
    return index % 300 < 5 ? std::ldexp(u, 1023) : u; // |x| up to 2^1023
  }
  return u;
}

class HalfBandBatch : public ::testing::TestWithParam<BatchCase>
{
};

TEST_P(HalfBandBatch, UpsampleAndDecimateMatchSingleCallsBitForBit)
{
  const BatchCase& c = GetParam();
  for (Isa isa : Isas())
  {
    SCOPED_TRACE(Name(isa));
    std::mt19937_64 rng(77);
    OSAA up, upRef, down, downRef;
    for (OSAA* f : {&up, &upRef, &down, &downRef})
      f->denormal = c.denormal;
    for (int i = 0; i < c.prerun + (c.oddPrerun ? 1 : 0); ++i)
    {
      const double x = Sample(c.feed, rng, i);
      up.process(x);
      upRef.process(x);
      down.process(-x);
      downRef.process(-x);
    }

    halfband::Scratch scratch;
    std::vector<double> x(halfband::kMaxFrames), a(halfband::kMaxFrames), b(halfband::kMaxFrames),
        first(halfband::kMaxFrames), second(halfband::kMaxFrames), kept(halfband::kMaxFrames);
    int frame = 0;
    while (frame < c.totalFrames)
    {
      const int n =
          c.minBatch + static_cast<int>(rng() % static_cast<unsigned>(c.maxBatch - c.minBatch + 1));
      for (int i = 0; i < n; ++i)
      {
        x[i] = Sample(c.feed, rng, frame + i);
        a[i] = Sample(c.feed, rng, frame + i + 13);
        b[i] = Sample(c.feed, rng, frame + i + 29);
      }
      halfband::upsample(up, x.data(), first.data(), second.data(), n, scratch, isa);
      halfband::decimate(down, a.data(), b.data(), kept.data(), n, scratch, isa);
      for (int i = 0; i < n; ++i)
      {
        const double r1 = upRef.process(x[i]);
        const double r2 = upRef.process(0.0);
        const double rk = downRef.process(a[i]);
        downRef.process(b[i]);
        ASSERT_TRUE(SameOutput(first[i], r1))
            << "frame " << frame + i << ": first " << first[i] << " vs " << r1;
        ASSERT_TRUE(SameOutput(second[i], r2))
            << "frame " << frame + i << ": second " << second[i] << " vs " << r2;
        ASSERT_TRUE(SameOutput(kept[i], rk))
            << "frame " << frame + i << ": kept " << kept[i] << " vs " << rk;
      }
      // Histories, offsets and coefficients as the single calls leave them (NaN samples are
      // stored, not computed, so even their bits agree).
      ASSERT_TRUE(SameMembers(up, upRef)) << "upsampler after frame " << frame + n;
      ASSERT_TRUE(SameMembers(down, downRef)) << "decimator after frame " << frame + n;
      frame += n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HalfBandBatch,
    ::testing::Values(
        BatchCase{"FreshFilterBatchesOfOne", Feed::Uniform, 1, 1, 0, false, 1e-15, 400},
        BatchCase{"FreshFilterFullBatches", Feed::Uniform, 128, 128, 0, false, 1e-15, 2048},
        BatchCase{"EverySizeAfterWarmUp", Feed::Uniform, 1, 128, 300, false, 1e-15, 20000},
        BatchCase{"OddSizes", Feed::Uniform, 1, 17, 0, false, 1e-15, 3000},
        BatchCase{"Silence", Feed::Silence, 1, 128, 0, false, 1e-15, 4000},
        BatchCase{"LoudSamples", Feed::Loud, 1, 128, 0, false, 1e-15, 4000},
        BatchCase{"NaNBursts", Feed::NaNBursts, 1, 128, 0, false, 1e-15, 20000},
        BatchCase{"InfinityBursts", Feed::InfBursts, 1, 128, 0, false, 1e-15, 20000},
        BatchCase{"NearOverflow", Feed::NearOverflow, 1, 128, 0, false, 1e-15, 12000},
        BatchCase{"HistoryOffThePairPattern", Feed::Uniform, 1, 128, 201, true, 1e-15, 8000},
        BatchCase{"NegativeOffset", Feed::Uniform, 1, 128, 0, false, -1e-15, 4000},
        BatchCase{"ZeroOffset", Feed::Uniform, 1, 128, 0, false, 0.0, 4000},
        BatchCase{"ZeroOffsetSilence", Feed::Silence, 1, 64, 0, false, 0.0, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HalfBandBatchSizes, AnEmptyBatchChangesNothing)
{
  OSAA up, down;
  for (int i = 0; i < 9; ++i)
  {
    up.process(0.1 * i);
    down.process(-0.1 * i);
  }
  const OSAA upBefore = up, downBefore = down;
  halfband::Scratch scratch;
  double unused = 0.0;
  for (Isa isa : Isas())
  {
    halfband::upsample(up, &unused, &unused, &unused, 0, scratch, isa);
    halfband::decimate(down, &unused, &unused, &unused, 0, scratch, isa);
  }
  EXPECT_TRUE(SameMembers(up, upBefore));
  EXPECT_TRUE(SameMembers(down, downBefore));
  EXPECT_EQ(unused, 0.0);
}

TEST(HalfBandBatchIsa, TheBestSetIsTheWidestThisProcessorRuns)
{
  __builtin_cpu_init();
  const Isa expected = __builtin_cpu_supports("avx512f") ? Isa::Avx512
                       : __builtin_cpu_supports("avx2")  ? Isa::Avx2
                                                         : Isa::Sse2; // part of x86-64
  EXPECT_EQ(simd::bestIsa(), expected);
}

} // namespace
