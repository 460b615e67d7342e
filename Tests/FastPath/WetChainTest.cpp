// The wet chain over a chunk against the single steps sample after sample (each section's step,
// saturate on the tangents the same vector routine gives, output gain, mix, output step, meter):
// outputs, meter, needle and section states bit for bit on every instruction set, for chunks
// shorter than, as long as and longer than the 5 Hz sections' lead, with "Bypass" copies, one
// buffer for input and output, and non-finite input.

#include "WetChain.h"
#include "LaneTests.h"
#include "VUClass.h"
#include "VectorMath.h"
#include "saturate.h"
#include "svFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using fastpath::Isas;
using fastpath::Name;
using fastpath::SameBits;

bool SameOrBothNaN(double a, double b)
{
  return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// One chunk's values, the sections and the needle it starts from.
struct Case
{
  int n;
  bool inPlace;   // the host's one buffer for input and output
  bool nonFinite; // a NaN and an infinity in the gain stage's outputs
  bool copies;    // "Bypass" at 0 for some samples
};

struct State
{
  svFilter sections[4];
  VUClass vu;
};

struct Values
{
  std::vector<double> xL, xR, dryL, dryR, outputGain, mix, gain, inL, inR;
  std::vector<int> processOn;
  double offset = 1e-15;
};

Values MakeValues(const Case& c, std::mt19937_64& rng)
{
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  Values v;
  for (int i = 0; i < c.n; ++i)
  {
    v.xL.push_back(unit(rng));
    v.xR.push_back(0.5 * unit(rng));
    v.dryL.push_back(unit(rng));
    v.dryR.push_back(unit(rng));
    v.outputGain.push_back(1.5 + unit(rng));
    v.mix.push_back(0.5 + 0.5 * unit(rng));
    v.gain.push_back(0.6 + 0.3 * unit(rng));
    v.inL.push_back(unit(rng));
    v.inR.push_back(unit(rng));
    v.processOn.push_back(c.copies && rng() % 4 == 0 ? 0 : 1);
  }
  if (c.nonFinite && c.n > 20)
  {
    v.xL[7] = std::nan("");
    v.xR[19] = std::numeric_limits<double>::infinity();
  }
  return v;
}

State MakeState(std::mt19937_64& rng)
{
  std::uniform_real_distribution<double> unit(-0.1, 0.1);
  State s;
  for (int k = 0; k < 4; ++k)
  {
    s.sections[k].setHighPass(k < 2 ? 5 : 15, k < 2 ? 0.7 : 0.775, 44100 + 1000 * k);
    s.sections[k].ic1eq = unit(rng);
    s.sections[k].ic2eq = unit(rng);
  }
  s.vu.needle = 0.7;
  return s;
}

// The single steps, one sample after the other.
double Expected(const Values& v, State& s, double vuCoefficient, int n, simd::Isa isa, double* outL,
                double* outR)
{
  std::vector<double> u(2 * static_cast<size_t>(n)), t(u.size());
  for (int i = 0; i < n; ++i)
  {
    u[2 * i] = s.sections[0].step(v.xL[i]);
    u[2 * i + 1] = s.sections[1].step(v.xR[i]);
  }
  vectormath::tan(u.data(), t.data(), 2 * n, isa); // each value on its own
  double meter = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double wetL = s.sections[2].step(saturateWithTan(u[2 * i], t[2 * i])) * v.outputGain[i];
    const double wetR =
        s.sections[3].step(saturateWithTan(u[2 * i + 1], t[2 * i + 1])) * v.outputGain[i];
    const double m = v.mix[i];
    const double d = i % 2 == 0 ? -v.offset : v.offset;
    const bool on = v.processOn[i] == 1;
    const double inL = v.inL[i];
    const double inR = v.inR[i];
    outL[i] = on ? (m * wetL + (1.001 - m) * v.dryL[i]) - d : inL;
    outR[i] = on ? (m * wetR + (1.001 - m) * v.dryR[i]) - d : inR;
    meter = s.vu.Step(on ? v.gain[i] : 0.0, vuCoefficient);
  }
  return meter;
}

TEST(WetChain, EverySampleIsTheSingleStepsBitForBit)
{
  const Case cases[] = {
      {0, false, false, false},   {1, false, false, false}, {5, true, false, true},
      {16, false, false, false},  {17, false, false, true}, {31, true, false, false},
      {32, false, true, false},   {33, false, false, true}, {100, true, true, true},
      {128, false, false, false}, {128, true, false, true}, {128, false, true, false}};
  const double vuCoefficient = VUClass::Coefficient(48000);
  for (simd::Isa isa : Isas())
  {
    std::mt19937_64 rng(21);
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message()
                   << Name(isa) << ", n " << c.n << (c.inPlace ? ", in place" : "")
                   << (c.nonFinite ? ", non-finite" : "") << (c.copies ? ", copies" : ""));
      const Values v = MakeValues(c, rng);
      const State start = MakeState(rng);
      const size_t size = static_cast<size_t>(c.n);

      State expected = start;
      std::vector<double> wantL(size), wantR(size);
      const double wantMeter =
          Expected(v, expected, vuCoefficient, c.n, isa, wantL.data(), wantR.data());

      State got = start;
      std::vector<double> inL = v.inL, inR = v.inR;
      std::vector<double> separateL(size), separateR(size);
      std::vector<double> u(2 * size), tanU(2 * size), wetL(size), wetR(size);
      double* outL = c.inPlace ? inL.data() : separateL.data();
      double* outR = c.inPlace ? inR.data() : separateR.data();
      const wetchain::Chunk chunk{v.xL.data(),
                                  v.xR.data(),
                                  v.dryL.data(),
                                  v.dryR.data(),
                                  v.outputGain.data(),
                                  v.mix.data(),
                                  v.gain.data(),
                                  v.processOn.data(),
                                  v.offset,
                                  inL.data(),
                                  inR.data(),
                                  outL,
                                  outR,
                                  u.data(),
                                  tanU.data(),
                                  wetL.data(),
                                  wetR.data()};
      const double meter =
          wetchain::run(chunk, {got.sections[0], got.sections[1], got.sections[2], got.sections[3]},
                        got.vu, vuCoefficient, c.n, isa);

      EXPECT_TRUE(SameBits(meter, wantMeter));
      EXPECT_TRUE(SameBits(got.vu.needle, expected.vu.needle));
      for (int i = 0; i < c.n; ++i)
      {
        ASSERT_TRUE(SameOrBothNaN(outL[i], wantL[i])) << "left, sample " << i;
        ASSERT_TRUE(SameOrBothNaN(outR[i], wantR[i])) << "right, sample " << i;
      }
      for (int k = 0; k < 4; ++k)
      {
        EXPECT_TRUE(SameOrBothNaN(got.sections[k].ic1eq, expected.sections[k].ic1eq)) << k;
        EXPECT_TRUE(SameOrBothNaN(got.sections[k].ic2eq, expected.sections[k].ic2eq)) << k;
      }
    }
  }
}

} // namespace
