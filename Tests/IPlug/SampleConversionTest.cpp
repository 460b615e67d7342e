/*
 * Converts sample arrays between double and float and demands the very bits that a static_cast of
 * each sample gives. Each test builds a list of awkward and random values, then runs it through
 * CheckAgainstCasts once for every vector width the processor offers. The random generators have
 * fixed seeds, so every run converts the same values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "SampleConversion.h"

using iplug::ConvertSamples;
using iplug::SampleVectors;

namespace
{

// The widths this processor runs, the narrowest first.
std::vector<SampleVectors> Widths()
{
  std::vector<SampleVectors> widths = {SampleVectors::Sse2};
  const SampleVectors best = iplug::BestSampleVectors();
  // AVX-512 counts as having AVX2 as well, so a best width of Avx512 yields all three entries and
  // a best width of Avx2 yields two.
  if (best == SampleVectors::Avx2 || best == SampleVectors::Avx512)
    widths.push_back(SampleVectors::Avx2);
  if (best == SampleVectors::Avx512)
    widths.push_back(SampleVectors::Avx512);
  return widths;
}

const char* Name(SampleVectors w)
{
  return w == SampleVectors::Sse2 ? "SSE2" : w == SampleVectors::Avx2 ? "AVX2" : "AVX-512";
}

// Doubles whose float is each kind of rounding: halfway cases (to even, both ways), beyond the
// largest float, into and below the subnormal floats, and the specials.
std::vector<double> Edges()
{
  const double inf = std::numeric_limits<double>::infinity();
  // 2^-24 is half the gap between 1.0 and the next float. 1 + 2^-24 is therefore a tie that goes
  // down to the even 1.0, and 1 + 3 * 2^-24 is a tie that goes up to 1 + 2^-22.
  const double halfUlp = std::ldexp(1.0, -24);
  return {0.0,
          -0.0,
          1.0 + halfUlp,
          1.0 + 3 * halfUlp,
          -(1.0 + halfUlp),
          1.0 + halfUlp * 1.0000001,
          FLT_MAX,
          static_cast<double>(FLT_MAX) * (1 + halfUlp),
          static_cast<double>(FLT_MAX) * 2,
          -static_cast<double>(FLT_MAX) * 2,
          FLT_MIN,
          FLT_MIN / 3,
          FLT_TRUE_MIN,
          FLT_TRUE_MIN / 2,
          FLT_TRUE_MIN * 0.75,
          DBL_MIN,
          DBL_TRUE_MIN,
          inf,
          -inf,
          std::numeric_limits<double>::quiet_NaN(),
          -std::numeric_limits<double>::quiet_NaN(),
          1e300,
          -1e-300};
}

// Every length up to a few registers of the widest, from aligned and unaligned starts, with the
// samples beyond the end left alone.
template <class From, class To>
void CheckAgainstCasts(const std::vector<From>& values, SampleVectors width)
{
  // -7.25 is exact in both float and double, so an untouched guard compares equal bit for bit.
  const To guard = To(-7.25);
  for (int start = 0; start < 4; ++start)
  {
    for (int n = 0; n <= 70; ++n)
    {
      SCOPED_TRACE(testing::Message() << Name(width) << ", " << n << " from " << start);
      std::vector<From> from(static_cast<size_t>(start + n));
      for (int i = 0; i < n; ++i)
        from[static_cast<size_t>(start + i)] = values[static_cast<size_t>(i) % values.size()];
      // Three guards follow the converted samples and `start` guards precede them, so a write on
      // either side of the range shows.
      std::vector<To> to(static_cast<size_t>(start + n + 3), guard);
      ConvertSamples(from.data() + start, to.data() + start, n, width);
      for (int i = 0; i < start + n + 3; ++i)
      {
        const To expected =
            i >= start && i < start + n ? static_cast<To>(from[static_cast<size_t>(i)]) : guard;
        using Bits = std::conditional_t<sizeof(To) == 8, std::uint64_t, std::uint32_t>;
        // Comparing bits tells -0.0 from 0.0 and lets a NaN match, which == would not do.
        ASSERT_EQ(std::bit_cast<Bits>(to[static_cast<size_t>(i)]), std::bit_cast<Bits>(expected))
            << "at " << i;
      }
    }
  }
}

TEST(SampleConversion, NarrowsEveryValueAsItsCastDoesOnEveryWidth)
{
  // The 23 edge values and 41 random ones make 64, so lengths above 64 wrap round to the first
  // edges again.
  std::vector<double> values = Edges();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> level(-2.0, 2.0);
  for (int i = 0; i < 41; ++i)
    values.push_back(level(rng));
  for (SampleVectors width : Widths())
    CheckAgainstCasts<double, float>(values, width);
}

TEST(SampleConversion, WidensEveryValueAsItsCastDoesOnEveryWidth)
{
  std::vector<float> values;
  for (double e : Edges())
    values.push_back(static_cast<float>(e));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> level(-2.0f, 2.0f);
  for (int i = 0; i < 37; ++i)
    values.push_back(level(rng));
  for (SampleVectors width : Widths())
    CheckAgainstCasts<float, double>(values, width);
}

} // namespace
