/*
 * Checks the high-pass section from its coefficients to its long-term response. setHighPass()
 * derives the coefficients from cutoff, Q and sample rate, and process() then advances the two
 * state values ic1eq and ic2eq by one sample. The tests compare both with listed figures, with
 * measured sine amplitudes and with the formulas written out bit for bit. They also hold the
 * section to keeping its state when it is set up again, and to clearing it after a non-finite
 * input.
 */
#include "svFilter.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <random>
#include <type_traits>

namespace
{

constexpr double kPi = 3.141592653589793;

struct SetupCase
{
  const char* name;
  double fc;
  double q;
  double fs;
  double a1, a2, a3; // 0: not given
  // The factor of the band signal, -1 / q: for q = 0.7 it is -1.42857. With m0 = 1 and m2 = -1 the
  // output is the input less the scaled band and low parts.
  double m1;
  // From rest, the first sample for input 1 is 1 - k * a2 - a3, which works out to a1 itself, so
  // the first entry repeats a1.
  double stepResponse[3];
};

const SetupCase kSetupCases[] = {
    {"FiveHzAt48k",
     5,
     0.7,
     48000,
     0.99953261,
     3.2709629e-4,
     1.0704202e-7,
     -1.4285714285714286,
     {0.99953261, 0.99859806, 0.99766395}},
    {"FifteenHzAt48k",
     15,
     0.775,
     48000,
     0.99873387,
     0,
     0,
     -1.2903225806451613,
     {0.99873387, 0.99620289, 0.99367448}},
};

void PrintTo(const SetupCase& c, std::ostream* os)
{
  *os << c.name;
}

class Setup : public ::testing::TestWithParam<SetupCase>
{
};

// The tolerance scales with the figure because a3 is near 1e-7, where a fixed tolerance fit for a1
// would accept almost anything.
void expectRelativelyNear(double actual, double expected, double relative)
{
  if (expected != 0)
  {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative);
  }
}

TEST_P(Setup, CoefficientsAndStepResponse)
{
  const SetupCase& c = GetParam();
  svFilter f;
  f.setHighPass(c.fc, c.q, c.fs);
  expectRelativelyNear(f.a1, c.a1, 1e-8);
  expectRelativelyNear(f.a2, c.a2, 1e-7);
  expectRelativelyNear(f.a3, c.a3, 1e-7);
  EXPECT_EQ(f.m0, 1.0);
  EXPECT_EQ(f.m1, c.m1);
  EXPECT_EQ(f.m2, -1.0);
  EXPECT_EQ(f.ic1eq, 0.0);
  EXPECT_EQ(f.ic2eq, 0.0);
  // a2 is a1 * g, so the quotient gives back g = tan(pi * 5 / 48000).
  if (c.fc == 5)
  {
    EXPECT_NEAR(f.a2 / f.a1, 3.2724925e-4, 1e-11) << "the pre-warped integrator gain g";
  }
  // These samples must come straight after the set-up, as the figures hold for a section that
  // starts from rest.
  for (double expected : c.stepResponse)
    EXPECT_NEAR(f.process(1.0), expected, 5e-9);
  double y = 0;
  for (int i = 0; i < 4 * 48000; ++i)
    y = f.process(1.0);
  EXPECT_NEAR(y, 0.0, 1e-9) << "no gain at zero frequency";
}

INSTANTIATE_TEST_SUITE_P(Cases, Setup, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Amplitude of the settled response to a sine at f: least squares against sin and cos.
double settledAmplitude(double fc, double q, double fs, double f, int settle, int measure)
{
  svFilter hp;
  hp.setHighPass(fc, q, fs);
  // Phase step per sample in radians.
  const double w = 2 * kPi * f / fs;
  double s = 0, c = 0, ss = 0, cc = 0;
  for (int n = 0; n < settle + measure; ++n)
  {
    const double y = hp.process(std::sin(w * n));
    // The first samples still contain the section's own decaying response, which would distort the
    // fit.
    if (n >= settle)
    {
      s += y * std::sin(w * n);
      c += y * std::cos(w * n);
      ss += std::sin(w * n) * std::sin(w * n);
      cc += std::cos(w * n) * std::cos(w * n);
    }
  }
  // Dividing each sum on its own is valid because sine and cosine are orthogonal over whole
  // periods. At the cutoff the output leads by a quarter period, so nearly all of the amplitude
  // sits in the cosine part; hypot makes the result independent of phase.
  return std::hypot(s / ss, c / cc);
}

struct GainCase
{
  double fc, q, fs, f;
  // At 48000 Hz a 5 Hz sine has a period of 9600 samples, so 9600 * 4 measures four periods.
  int settle, measure; // in samples; the measure spans whole periods
  double gain;
};

void PrintTo(const GainCase& c, std::ostream* os)
{
  *os << c.fc << " Hz section at " << c.fs << " Hz, sine at " << c.f << " Hz";
}

class Gain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P(Gain, SettledAmplitude)
{
  const GainCase& c = GetParam();
  EXPECT_NEAR(settledAmplitude(c.fc, c.q, c.fs, c.f, c.settle, c.measure), c.gain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gain,
    ::testing::Values(GainCase{5, 0.7, 48000, 5, 48000 * 8, 9600 * 4, 0.7}, // Q at the cutoff
                      GainCase{15, 0.775, 48000, 15, 48000 * 4, 3200 * 12, 0.775},
                      GainCase{5, 0.7, 44100, 5, 44100 * 8, 8820 * 4, 0.7},
                      GainCase{15, 0.775, 96000, 15, 96000 * 4, 6400 * 6, 0.775},
                      GainCase{5, 0.7, 48000, 24000, 48000, 2 * 1000, 1.0})); // half the rate

TEST(svFilter, SilenceOnARestingSectionIsExactlyZero)
{
  svFilter f;
  f.setHighPass(5, 0.7, 48000);
  // The band and low products come out as -0.0 here, but 0.0 + -0.0 is 0.0, so even the sign bit
  // is clear.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(bits(f.process(0.0)), bits(0.0));
}

TEST(svFilter, NeverSetUpOutputsZeroForFiniteInput)
{
  svFilter f;
  // With zero coefficients each product is 0 for finite input, however large; infinity times 0
  // would be NaN.
  for (double x : {1.0, -1.0, 0.5, 1e300, -1e300, 1e-300, std::numeric_limits<double>::max()})
    EXPECT_EQ(f.process(x), 0.0) << "input " << x;
}

TEST(svFilter, RepeatedSetUpChangesNothingAndTheOutputContinues)
{
  svFilter a;
  a.setHighPass(15, 0.775, 48000);
  for (int i = 0; i < 1000; ++i)
    a.process(std::sin(i * 0.01) + 0.3);
  // The copy is made with the state well away from zero, so a set-up that cleared it would show in
  // the next block.
  svFilter b = a;
  for (int block = 0; block < 20; ++block)
  {
    b.setHighPass(15, 0.775, 48000);
    EXPECT_EQ(bits(a.a1), bits(b.a1));
    EXPECT_EQ(bits(a.a2), bits(b.a2));
    EXPECT_EQ(bits(a.a3), bits(b.a3));
    EXPECT_EQ(bits(a.m1), bits(b.m1));
    for (int i = 0; i < 64; ++i)
    {
      const double x = std::sin((1000 + block * 64 + i) * 0.01) + 0.3;
      ASSERT_EQ(bits(a.process(x)), bits(b.process(x)));
    }
  }
}

TEST(svFilter, NewSetUpKeepsTheState)
{
  svFilter f;
  f.setHighPass(5, 0.7, 48000);
  for (int i = 0; i < 500; ++i)
    f.process(1.0);
  const double ic1 = f.ic1eq;
  const double ic2 = f.ic2eq;
  // Cutoff, Q and rate all change here, so the kept state does not depend on the settings staying
  // the same.
  f.setHighPass(15, 0.775, 96000);
  EXPECT_EQ(f.ic1eq, ic1);
  EXPECT_EQ(f.ic2eq, ic2);
}

// The set-up and the step written out from their definitions, in their order and grouping, for
// a spread of settings; algebraically equal forms (1 / (1 + g^2 + g k), x - k band - low) round
// differently and must not be what the section computes.
TEST(svFilter, SetUpAndStepAreBitExactToTheirDefinitions)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (double fs : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
  {
    for (double fc : {5.0, 15.0, 120.0, 1000.0})
    {
      for (double q : {0.5, 0.7, 0.775, 2.0})
      {
        // Dividing by the rate before multiplying by pi is part of the definition: another order
        // can change the last bit.
        const double g = std::tan(fc / fs * kPi);
        const double k = 1 / q;
        const double a1 = 1 / ((g + k) * g + 1);
        const double a2 = a1 * g;
        const double a3 = a2 * g;
        svFilter f;
        f.setHighPass(fc, q, fs);
        ASSERT_EQ(bits(f.a1), bits(a1)) << fc << " Hz, Q " << q << " at " << fs << " Hz";
        ASSERT_EQ(bits(f.a2), bits(a2));
        ASSERT_EQ(bits(f.a3), bits(a3));
        ASSERT_EQ(bits(f.m1), bits(-k));

        double ic1 = 0, ic2 = 0;
        for (int i = 0; i < 200; ++i)
        {
          const double x = uniform(rng);
          const double t = x - ic2;
          const double band = a1 * ic1 + a2 * t;
          const double low = a3 * t + (a2 * ic1 + ic2);
          // The state moves on after band and low are formed, since low still needs the old ic1.
          ic1 = 2 * band - ic1;
          ic2 = 2 * low - ic2;
          const double expected = (1 * x + -k * band) + -1 * low;
          ASSERT_EQ(bits(f.process(x)), bits(expected)) << "step " << i;
        }
      }
    }
  }
}

TEST(svFilter, NonFiniteInputSetsTheStateBackToZero)
{
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf})
  {
    svFilter f;
    f.setHighPass(15, 0.775, 48000);
    // Gives the state a finite value other than zero first, so the zeros below show that this was
    // cleared too.
    f.process(0.5);
    f.process(bad);
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(bits(f.process(0.0)), bits(0.0)) << "step " << i;
  }
}

TEST(svFilter, IsAPlainValueWithTheMembersInOrder)
{
  static_assert(std::is_trivially_copyable_v<svFilter>);
  static_assert(std::is_standard_layout_v<svFilter>);
  // Eight doubles without padding make 64 bytes, so a new or reordered member breaks the build
  // here.
  static_assert(sizeof(svFilter) == 8 * sizeof(double));
  static_assert(offsetof(svFilter, a1) == 0);
  static_assert(offsetof(svFilter, a2) == 8);
  static_assert(offsetof(svFilter, a3) == 16);
  static_assert(offsetof(svFilter, m0) == 24);
  static_assert(offsetof(svFilter, m1) == 32);
  static_assert(offsetof(svFilter, m2) == 40);
  static_assert(offsetof(svFilter, ic1eq) == 48);
  static_assert(offsetof(svFilter, ic2eq) == 56);
  const svFilter f;
  for (double v : {f.a1, f.a2, f.a3, f.m0, f.m1, f.m2, f.ic1eq, f.ic2eq})
    EXPECT_EQ(v, 0.0);
}

} // namespace
