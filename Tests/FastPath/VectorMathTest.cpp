// The vector log, exp and tan against the scalar calls of the math library, on every instruction
// set this processor runs: random arguments over the ranges the block routine meets and far
// beyond, and the edges (tan at and around the poles and at huge arguments, log of 0, subnormal,
// huge and negative values, exp past its overflow and underflow, NaN and infinities), each edge
// in every lane of a register, at every count of values, in place and not; and each lane on its
// own, whatever the others hold.

#include "VectorMath.h"
#include "LaneTests.h"

#include <gtest/gtest.h>

#include <bit>
#include <math.h> // the C functions, whose addresses the table takes

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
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
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMin = std::numeric_limits<double>::min();
constexpr double kTolerance = 2e-15; // relative to the scalar result

struct Function
{
  const char* name;
  void (*vector)(const double*, double*, int, Isa);
  double (*scalar)(double);
  double lo, hi; // where the vector routine's result is used; outside, the scalar call's
};

const Function kFunctions[] = {
    {"log", vectormath::log, ::log, kMin, kMax},
    {"exp", vectormath::exp, ::exp, -708.0, 709.0},
    {"tan", vectormath::tan, ::tan, -0x1p30, 0x1p30},
};

// Whether `got` is an acceptable result for argument x.
bool Acceptable(const Function& f, Isa isa, double x, double got)
{
  const double want = f.scalar(x);
  if (std::isnan(want) || std::isnan(got))
    return std::isnan(want) && std::isnan(got);
  const bool vectorLane = isa != Isa::Scalar && x >= f.lo && x <= f.hi;
  if (!vectorLane || SameBits(got, want))
    return SameBits(got, want); // out of range: the scalar call itself
  // Within the tolerance, of the same sign, and finite or infinite alike.
  return std::isfinite(want) && std::isfinite(got) && std::signbit(want) == std::signbit(got) &&
         std::fabs(got - want) <= kTolerance * std::fabs(want);
}

std::string Describe(const Function& f, Isa isa, double x, double got)
{
  char text[200];
  std::snprintf(text, sizeof text, "%s(%.17g) on %s: %.17g, the scalar call gives %.17g", f.name, x,
                Name(isa), got, f.scalar(x));
  return text;
}

// The arguments of one test, computed in lanes of `count` values at a time, out of place and in
// place; every result checked.
void ExpectAll(const Function& f, Isa isa, const std::vector<double>& args, int count)
{
  std::vector<double> out(static_cast<size_t>(count));
  std::vector<double> inPlace(static_cast<size_t>(count));
  int failures = 0;
  for (size_t at = 0; at < args.size(); at += static_cast<size_t>(count))
  {
    const int n = static_cast<int>(std::min(args.size() - at, static_cast<size_t>(count)));
    f.vector(args.data() + at, out.data(), n, isa);
    std::copy(args.begin() + static_cast<long>(at), args.begin() + static_cast<long>(at) + n,
              inPlace.begin());
    f.vector(inPlace.data(), inPlace.data(), n, isa);
    for (int i = 0; i < n && failures < 10; ++i)
    {
      const double x = args[at + static_cast<size_t>(i)];
      for (double got : {out[static_cast<size_t>(i)], inPlace[static_cast<size_t>(i)]})
      {
        if (!Acceptable(f, isa, x, got))
        {
          ADD_FAILURE() << Describe(f, isa, x, got) << " (" << n << " values at once, index " << i
                        << ")";
          ++failures;
        }
      }
    }
  }
}

std::vector<double> Uniform(std::mt19937_64& rng, double lo, double hi, int n)
{
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v)
    x = d(rng);
  return v;
}

// Magnitudes spread over the exponents from 2^lo to 2^hi, both signs when `signed`.
std::vector<double> Spread(std::mt19937_64& rng, int lo, int hi, bool withSign, int n)
{
  std::uniform_real_distribution<double> e(lo, hi);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v)
  {
    x = std::exp2(e(rng));
    if (withSign && rng() % 2 == 0)
      x = -x;
  }
  return v;
}

std::vector<double> Edges(const Function& f)
{
  std::vector<double> v = {0.0,   -0.0,   kInf,    -kInf,  kNaN,    -kNaN, kMin, -kMin, kMax,
                           -kMax, 5e-324, -5e-324, 1e-310, -1e-310, 1.0,   -1.0, f.lo,  f.hi};
  v.push_back(std::nextafter(f.lo, -kInf));
  v.push_back(std::nextafter(f.hi, kInf));
  v.push_back(std::nextafter(f.lo, kInf));
  v.push_back(std::nextafter(f.hi, -kInf));
  const std::string name = f.name;
  if (name == "tan")
  {
    // At and around the poles: the doubles next to +-pi/2 (+ k pi), then ever further off.
    for (int k = -4; k <= 4; ++k)
    {
      const double pole = std::numbers::pi / 2 + k * std::numbers::pi;
      double up = pole;
      double down = pole;
      for (int j = 0; j < 40; ++j)
      {
        v.push_back(up);
        v.push_back(down);
        up = std::nextafter(up, kInf);
        down = std::nextafter(down, -kInf);
      }
      for (double d = 1e-15; d < 0.5; d *= 1.9)
      {
        v.push_back(pole + d);
        v.push_back(pole - d);
      }
    }
    // Huge arguments, where the reduction by pi needs many bits of pi.
    for (double x : {1e15, 1e22, 1e100, 1e200, 1e300, 6381956970095103.0 * 0x1p797, 0x1p1023})
    {
      v.push_back(x);
      v.push_back(-x);
    }
  }
  else if (name == "log")
  {
    for (double x : {-1e-300, -1e300, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 2.0, 0.5})
      v.push_back(x);
    for (double x = 5e-324; x < 4 * kMin; x *= 3.7) // subnormals and the first normals
      v.push_back(x);
  }
  else
  {
    for (double x :
         {709.782712893384, 709.7827128933841, 710.0, 1000.0, 1e300, -708.3964185322641, -708.4,
          -720.0, -745.1332191019411, -745.1332191019412, -746.0, -1e300, 1e-310, -1e-310})
      v.push_back(x);
  }
  return v;
}

class VectorMath : public ::testing::TestWithParam<int>
{
};

TEST_P(VectorMath, RandomArgumentsAgreeWithTheScalarCall)
{
  const Function& f = kFunctions[GetParam()];
  std::mt19937_64 rng(std::hash<std::string>{}(f.name));
  const std::string name = f.name;
  std::vector<std::vector<double>> sets;
  if (name == "log")
  {
    sets.push_back(Uniform(rng, 0.0, 4.0, 20000)); // envelopes near full scale
    sets.push_back(Spread(rng, -1074, 1024, false, 20000));
    sets.push_back(Spread(rng, -1074, 1024, true, 4000)); // negative ones give NaN
  }
  else if (name == "exp")
  {
    sets.push_back(Uniform(rng, -10.0, 0.0, 20000)); // gains of 0 to -87 dB
    sets.push_back(Uniform(rng, -760.0, 720.0, 20000));
    sets.push_back(Spread(rng, -1074, 12, true, 4000));
  }
  else
  {
    sets.push_back(Uniform(rng, -1.6, 1.6, 20000)); // the saturator's usual inputs
    sets.push_back(Uniform(rng, -40.0, 40.0, 20000));
    sets.push_back(Spread(rng, -1074, 1024, true, 20000));
  }
  for (Isa isa : Isas())
    for (const std::vector<double>& args : sets)
      for (int count : {128, 37, 8, 5})
        ExpectAll(f, isa, args, count);
}

TEST_P(VectorMath, EveryEdgeInEveryLaneAgreesWithTheScalarCall)
{
  const Function& f = kFunctions[GetParam()];
  std::mt19937_64 rng(7);
  for (double edge : Edges(f))
  {
    // The edge in every lane of a register of up to 8, the other lanes ordinary values, at
    // every count of values from 1 to 17 (full registers and the last values of a call).
    for (int count = 1; count <= 17; ++count)
    {
      for (int lane = 0; lane < count; ++lane)
      {
        std::vector<double> args = Uniform(rng, 0.1, 1.2, count);
        args[static_cast<size_t>(lane)] = edge;
        for (Isa isa : Isas())
          ExpectAll(f, isa, args, count);
      }
    }
  }
}

TEST_P(VectorMath, ARegisterOfOnlySpecialValuesAgreesWithTheScalarCall)
{
  const Function& f = kFunctions[GetParam()];
  const std::vector<double> special = {kNaN, kInf, -kInf, -kNaN, kNaN, -kInf, kInf,  kNaN,
                                       kInf, kNaN, -kInf, kNaN,  kNaN, kInf,  -kInf, -kNaN};
  for (Isa isa : Isas())
    for (int count : {16, 8, 4, 2, 1})
      ExpectAll(f, isa, special, count);
}

// The tests' twin of the reference computes one value at a time (PluginMath.h) and relies on
// this: a lane's result does not depend on the other lanes of its register or on the count.
TEST_P(VectorMath, EachValueComesOutAsItWouldAlone)
{
  const Function& f = kFunctions[GetParam()];
  std::mt19937_64 rng(13);
  std::vector<double> args = Spread(rng, -30, 12, true, 509);
  const std::vector<double> edges = Edges(f);
  for (size_t i = 0; i < args.size(); i += 7)
    args[i] = edges[i % edges.size()];
  std::vector<double> together(args.size());
  for (Isa isa : Isas())
  {
    f.vector(args.data(), together.data(), static_cast<int>(args.size()), isa);
    for (size_t i = 0; i < args.size(); ++i)
    {
      double alone;
      f.vector(&args[i], &alone, 1, isa);
      ASSERT_TRUE(SameBits(alone, together[i]) || (std::isnan(alone) && std::isnan(together[i])))
          << f.name << "(" << args[i] << ") on " << Name(isa) << ": " << alone << " alone, "
          << together[i] << " among others";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Functions, VectorMath, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(kFunctions[info.param].name); });

TEST(VectorMathScalar, TheScalarSetGivesTheScalarCallsBitForBit)
{
  std::mt19937_64 rng(11);
  const std::vector<double> args = Spread(rng, -60, 12, true, 4000);
  std::vector<double> out(args.size());
  for (const Function& f : kFunctions)
  {
    f.vector(args.data(), out.data(), static_cast<int>(args.size()), Isa::Scalar);
    for (size_t i = 0; i < args.size(); ++i)
    {
      const double want = f.scalar(args[i]);
      ASSERT_TRUE(SameBits(out[i], want) || (std::isnan(out[i]) && std::isnan(want)))
          << f.name << "(" << args[i] << ")";
    }
  }
}

} // namespace
