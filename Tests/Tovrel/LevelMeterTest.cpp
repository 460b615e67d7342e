/*
 * Feeds short sample lists to the meter and compares peak, RMS and counters with values worked out
 * by hand. Results build up over calls to add, so each measurement starts with a new meter.
 */
#include "LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using tovrel::formatDb;
using tovrel::LevelMeter;

TEST(LevelMeter, MeasuresPeakAndRmsOverEverySampleInDbfs)
{
  LevelMeter meter;
  const std::vector<double> first = {0.5, -0.5};
  const std::vector<double> second = {-1.0, 0.0, 0.5, -0.5};
  meter.add(first.data(), first.size());
  meter.add(second.data(), second.size());
  EXPECT_NEAR(meter.peakDb(), 0.0, 1e-12);
  // mean square (4 x 0.25 + 1) / 6 = 1/3
  EXPECT_NEAR(meter.rmsDb(), 10.0 * std::log10(1.0 / 3.0), 1e-12);
  // The -1.0 lies exactly at full scale, which isn't over it.
  EXPECT_EQ(meter.overs(), 0u);
}

TEST(LevelMeter, CountsSamplesBeyondFullScale)
{
  LevelMeter meter;
  const std::vector<double> samples = {1.0, 1.5, -2.0, 0.99};
  meter.add(samples.data(), samples.size());
  // 1.5 and -2.0 count, by magnitude; 1.0 doesn't.
  EXPECT_EQ(meter.overs(), 2u);
  EXPECT_NEAR(meter.peakDb(), 20.0 * std::log10(2.0), 1e-12);
}

TEST(LevelMeter, SilenceAndNothingAreMinusInfinity)
{
  LevelMeter empty;
  EXPECT_EQ(formatDb(empty.peakDb()), "-inf dBFS");
  EXPECT_EQ(formatDb(empty.rmsDb()), "-inf dBFS");
  LevelMeter silent;
  const std::vector<double> zeros(16, 0.0);
  silent.add(zeros.data(), zeros.size());
  EXPECT_EQ(formatDb(silent.rmsDb()), "-inf dBFS");
  EXPECT_EQ(formatDb(-6.0206), "-6.0 dBFS");
  // Rounds to one decimal, so 0.04 loses its fraction.
  EXPECT_EQ(formatDb(0.04), "0.0 dBFS");
}

TEST(LevelMeter, CountsNanAndInfinityApartAndLeavesThemOutOfTheLevels)
{
  const double inf = std::numeric_limits<double>::infinity();
  LevelMeter meter;
  const std::vector<double> samples = {0.5, inf, -0.5, std::nan(""), -inf, 2.0};
  meter.add(samples.data(), samples.size());
  EXPECT_EQ(meter.nonFinite(), 3u);
  // Only 2.0 counts here; the infinities are in nonFinite alone.
  EXPECT_EQ(meter.overs(), 1u);
  EXPECT_NEAR(meter.peakDb(), 20.0 * std::log10(2.0), 1e-12);
  // mean square (0.25 + 0.25 + 4) / 3 = 1.5
  EXPECT_NEAR(meter.rmsDb(), 10.0 * std::log10(1.5), 1e-12);
  // Nothing finite: as silent as nothing.
  LevelMeter onlyInfinite;
  // Passes one sample, the infinity at index 1.
  onlyInfinite.add(&samples[1], 1);
  EXPECT_EQ(formatDb(onlyInfinite.peakDb()), "-inf dBFS");
  EXPECT_EQ(onlyInfinite.nonFinite(), 1u);
}
