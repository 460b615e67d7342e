// The values that the block routine keeps instead of recomputing: a kept value is the call's
// own result, asked again only when an argument's bits change; and the split forms of the VU
// step and the time coefficients give the bits of the calls they stand in for.

#include "RememberedValue.h"
#include "VUClass.h"
#include "compressor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace
{

bool SameBits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct AskCase
{
  const char* name;
  double firstA, firstB;
  double againA, againB;
  bool recomputed;
};

void PrintTo(const AskCase& c, std::ostream* os)
{
  *os << c.name;
}

class RememberedValueAsk : public ::testing::TestWithParam<AskCase>
{
};

TEST_P(RememberedValueAsk, CallsAgainExactlyWhenAnArgumentsBitsChange)
{
  const AskCase& c = GetParam();
  int calls = 0;
  auto f = [&](double a, double b)
  {
    ++calls;
    return std::pow(0.01, 1 / (a * b * 0.001));
  };
  RememberedValue kept;
  const double first = kept(c.firstA, c.firstB, f);
  EXPECT_EQ(calls, 1) << "the first question always calls";
  EXPECT_TRUE(SameBits(first, f(c.firstA, c.firstB)));
  calls = 1;
  const double again = kept(c.againA, c.againB, f);
  EXPECT_EQ(calls, c.recomputed ? 2 : 1);
  EXPECT_TRUE(SameBits(again, std::pow(0.01, 1 / (c.againA * c.againB * 0.001))));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedValueAsk,
    ::testing::Values(AskCase{"SameArguments", 10, 44100, 10, 44100, false},
                      AskCase{"FirstArgumentMoves", 10, 44100, 10.1, 44100, true},
                      AskCase{"SecondArgumentMoves", 10, 44100, 10, 48000, true},
                      AskCase{"NextDoubleUp", 10, 44100, std::nextafter(10.0, 11.0), 44100, true},
                      // 1 / (0 * r) is +infinity, 1 / (-0 * r) -infinity: pow gives 0 and inf.
                      AskCase{"ZeroThenMinusZero", 0.0, 44100, -0.0, 44100, true},
                      AskCase{"NaNKeptByItsBits", kNaN, 44100, kNaN, 44100, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VUClassStep, WithTheRatesCoefficientIsProcessBitForBit)
{
  for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0})
  {
    VUClass a;
    VUClass b;
    const double c = VUClass::Coefficient(rate);
    for (int i = 0; i < 20000; ++i)
    {
      // Rises, falls, equal values and negative inputs.
      const double x = i % 3000 < 1500 ? std::sin(i * 0.01) : (i % 7 == 0 ? a.needle : -0.3);
      ASSERT_TRUE(SameBits(a.Process(x, rate), b.Step(x, c))) << "rate " << rate << " step " << i;
    }
  }
}

TEST(CompressorTimeCoefficient, IsWhatTheSettersStore)
{
  compressor c;
  for (double ms : {0.02, 0.1, 5.0, 10.0, 50.0, 123.4, 200.0, 500.0})
  {
    c.setAttack(ms);
    c.setRelease(ms * 2);
    EXPECT_TRUE(SameBits(c.attackCoef, compressor::timeCoefficient(ms, c.sampleRate))) << ms;
    EXPECT_TRUE(SameBits(c.releaseCoef, compressor::timeCoefficient(ms * 2, c.sampleRate))) << ms;
  }
  // The values of a fresh gain computer.
  EXPECT_TRUE(SameBits(compressor::timeCoefficient(5, 44100), compressor().attackCoef));
  EXPECT_TRUE(SameBits(compressor::timeCoefficient(50, 44100), compressor().releaseCoef));
}

} // namespace
