// The detector for a chunk of samples, a register at a time, against the routine's steps one
// sample at a time: the offset inputs and the shaped detector's magnitude bit for bit, on every
// instruction set, with the sidechain switched from sample to sample, the ratio moving, and
// detectors at and around 0 and 1, beyond the shaping table, infinite and NaN.

#include "DetectorBatch.h"
#include "LaneTests.h"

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

constexpr int kSteps = 64;

std::vector<double> Decay()
{
  std::vector<double> decay(kSteps + 1, 1.0);
  for (int n = 1; n <= kSteps; ++n)
  {
    const double N = n;
    decay[static_cast<size_t>(n)] = std::exp(-N / 441);
  }
  return decay;
}

TEST(DetectorBatch, EverySampleIsTheRoutinesOwnStepsBitForBit)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<double> decay = Decay();
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int n = 600;
  std::vector<double> in[4];
  for (auto& c : in)
    for (int i = 0; i < n; ++i)
      c.push_back(unit(rng) * (i % 100 < 50 ? 0.9 : 3.0)); // quiet, then past 1
  const double special[] = {0.0,  -0.0,  1.0,  2.0,   0.5,          64.0,
                            64.5, 200.0, kInf, -kInf, std::nan(""), 1e-310};
  for (int i = 0; i < 24; ++i)
  {
    in[i % 4][static_cast<size_t>(i * 23)] = special[i % 12];
    in[(i + 1) % 4][static_cast<size_t>(i * 23)] = special[i % 12];
  }
  std::vector<double> sidechain, ratio;
  for (int i = 0; i < n; ++i)
  {
    sidechain.push_back((i / 37) % 2 == 0 ? 0.0 : 1.0);
    ratio.push_back(1.0 + 19.0 * ((i / 53) % 5) / 4.0);
  }
  for (double d0 : {1e-15, -1e-15})
  {
    // The routine's own steps, one sample at a time.
    std::vector<double> lo(n), ro(n), magnitude(n);
    for (int i = 0; i < n; ++i)
    {
      const double d = i % 2 == 0 ? d0 : -d0;
      lo[static_cast<size_t>(i)] = in[0][static_cast<size_t>(i)] - d;
      ro[static_cast<size_t>(i)] = in[1][static_cast<size_t>(i)] - d;
      const double det = sidechain[static_cast<size_t>(i)] == 1.0
                             ? (in[2][static_cast<size_t>(i)] + in[3][static_cast<size_t>(i)]) * 0.5
                             : (lo[static_cast<size_t>(i)] + ro[static_cast<size_t>(i)]) * 0.5;
      magnitude[static_cast<size_t>(i)] =
          std::fabs(detector::shape(det, ratio[static_cast<size_t>(i)], decay.data(), kSteps));
    }
    for (Isa isa : Isas())
    {
      for (int count : {n, 1, 7, 8, 9, 16, 33})
      {
        std::vector<double> gotLo(static_cast<size_t>(count)), gotRo(gotLo), gotMagnitude(gotLo);
        const detector::Inputs inputs{in[0].data(),
                                      in[1].data(),
                                      in[2].data(),
                                      in[3].data(),
                                      sidechain.data(),
                                      ratio.data(),
                                      d0};
        detector::run(inputs, decay.data(), kSteps, gotLo.data(), gotRo.data(), gotMagnitude.data(),
                      count, isa);
        for (int i = 0; i < count; ++i)
        {
          const size_t k = static_cast<size_t>(i);
          ASSERT_TRUE(SameBits(gotLo[k], lo[k]) && SameBits(gotRo[k], ro[k]))
              << Name(isa) << ", " << count << " samples, sample " << i;
          ASSERT_TRUE(SameBits(gotMagnitude[k], magnitude[k]) ||
                      (std::isnan(gotMagnitude[k]) && std::isnan(magnitude[k])))
              << Name(isa) << ", " << count << " samples, sample " << i << ": " << gotMagnitude[k]
              << " vs " << magnitude[k];
        }
      }
    }
  }
}

// The shaping's worked figures (r, det, det2).
TEST(DetectorShape, GivesTheListedValues)
{
  const std::vector<double> decay = Decay();
  const double figures[][3] = {{4, 0.5, -0.3720268},       {4, 1.0, -0.7485836},
                               {4, 1.0000001, -2.4932069}, {1, 0.5, 0.2819933},
                               {20, 0.5, -3.8601340},      {4, 10, -171.15824}};
  for (const auto& f : figures)
    EXPECT_NEAR(detector::shape(f[1], f[0], decay.data(), kSteps), f[2], 1e-6 * std::fabs(f[2]))
        << "r " << f[0] << ", det " << f[1];
  EXPECT_EQ(detector::shape(-0.5, 4, decay.data(), kSteps), -0.5); // unshaped
}

} // namespace
