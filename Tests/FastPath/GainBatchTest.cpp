// The gain computer's gains for a run of levels, a register at a time, against
// compressor::gainForLevel one level at a time: every gain and the last slope bit for bit, on
// every instruction set, over knees soft and hard, levels inside, at and beyond the knee's edges,
// and the levels of a zero, a subnormal, a huge and a NaN envelope.

#include "GainBatch.h"
#include "LaneTests.h"
#include "compressor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

using fastpath::Isas;
using fastpath::Name;
using fastpath::SameBits;

using simd::Isa;

// The knee that the set-ups derive for a threshold parameter and a ratio, as compressor's setters
// leave it.
gainbatch::Knee KneeOf(double thresholdParameter, double ratio)
{
  compressor c;
  c.setRatio(ratio);
  c.setThreshold((thresholdParameter - 10) * 1.5);
  c.setKnee(1 / ratio);
  return {c.ratio, c.thresholdDb, c.kneeWidth, c.kneeLow, c.kneeHigh};
}

TEST(GainBatch, EveryGainAndTheLastSlopeAreGainForLevelsBitForBit)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const gainbatch::Knee knees[] = {KneeOf(-16.7, 4),          KneeOf(10, 4),
                                   KneeOf(-30, 20),           KneeOf(0, 1),
                                   KneeOf(-5.5, 1.7),         {4, 0, -0.0, 0, 0},
                                   {2, -20, -3, -18.5, -21.5}}; // the last: a negative width
  for (const gainbatch::Knee& k : knees)
  {
    // Levels around the knee and far off, as natural logs of envelopes, with the edges exactly.
    std::vector<double> logs;
    for (int i = 0; i < 300; ++i)
      logs.push_back((k.kneeLow - 20 + (k.kneeHigh - k.kneeLow + 40) * unit(rng)) /
                     8.685889638065037);
    for (double level : {k.kneeLow, k.kneeHigh, k.thresholdDb})
      logs.push_back(level / 8.685889638065037);
    for (double e : {0.0, 5e-324, 1e-310, 1.0, 1e300, std::numeric_limits<double>::max()})
      logs.push_back(std::log(e));
    logs.push_back(-kInf);
    logs.push_back(kInf);
    logs.push_back(std::nan(""));
    for (Isa isa : Isas())
    {
      for (int n : {static_cast<int>(logs.size()), 1, 7, 8, 9, 31})
      {
        for (size_t at = 0; at + static_cast<size_t>(n) <= logs.size(); at += 37)
        {
          std::vector<double> got(static_cast<size_t>(n));
          double slope = -1;
          gainbatch::gains(logs.data() + at, got.data(), n, k, slope, isa);
          double wantSlope = -1;
          for (int i = 0; i < n; ++i)
          {
            const double want = compressor::gainForLevel(
                logs[at + static_cast<size_t>(i)] * 8.685889638065037, k.ratio, k.thresholdDb,
                k.kneeWidth, k.kneeLow, k.kneeHigh, wantSlope);
            ASSERT_TRUE(SameBits(got[static_cast<size_t>(i)], want))
                << Name(isa) << ", log " << logs[at + static_cast<size_t>(i)] << ": "
                << got[static_cast<size_t>(i)] << " vs " << want;
          }
          ASSERT_TRUE(SameBits(slope, wantSlope) || (std::isnan(slope) && std::isnan(wantSlope)))
              << Name(isa) << ": slope " << slope << " vs " << wantSlope;
        }
      }
    }
  }
}

TEST(GainBatch, NoLevelsLeaveTheSlopeAlone)
{
  for (Isa isa : Isas())
  {
    double slope = 0.125;
    gainbatch::gains(nullptr, nullptr, 0, KneeOf(-16.7, 4), slope, isa);
    EXPECT_EQ(slope, 0.125) << Name(isa);
  }
}

} // namespace
