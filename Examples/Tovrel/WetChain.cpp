#include "WetChain.h"

#include "HighPassPair.h"
#include "VectorMath.h"
#include "saturate.h"

#include <algorithm>

// The lane kernels pass vectors only between inline functions (see SimdLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wetchain
{
namespace
{

using simd::Double2;
using simd::Double4;
using simd::Isa;

// The 5 Hz sections' lead in samples, the length of a sub-chunk of tangents.
constexpr int kAhead = 16;

TOVREL_SIMD_INLINE Double2 loadPair(const double* p)
{
  return simd::Sse2::load(p);
}

// Sample i's input to the 15 Hz sections: the saturator on the 5 Hz outputs.
TOVREL_SIMD_INLINE Double2 saturated(const Chunk& c, int i)
{
  return saturateWithTan(loadPair(c.u + 2 * i), loadPair(c.tanU + 2 * i));
}

// Sample i after its 15 Hz step y: output gain, mix, output step, meter; returns the meter.
TOVREL_SIMD_INLINE double finish(const Chunk& c, int i, Double2 y, VUClass& vu,
                                 double vuCoefficient)
{
  const Double2 wet = y * c.outputGain[i];
  // The dry weight is 1.001 - m: a thousandth of the dry signal stays at full mix.
  const double m = c.mix[i];
  const Double2 mixed = m * wet + (1.001 - m) * Double2{c.dryL[i], c.dryR[i]};
  return vu.Step(outputStep(c, i, mixed), vuCoefficient);
}

// A 5 Hz step of both channels beside a 15 Hz step of both: in two SSE2 registers,
struct TwoPairs
{
  HighPassPair highPass5;
  HighPassPair highPass15;

  TOVREL_SIMD_INLINE explicit TwoPairs(const Sections& s)
      : highPass5(s.highPass5L, s.highPass5R), highPass15(s.highPass15L, s.highPass15R)
  {
  }
  // Returns the 15 Hz outputs of s15, y5 gets the 5 Hz outputs of x5.
  TOVREL_SIMD_INLINE Double2 step(Double2 x5, Double2 s15, Double2& y5)
  {
    y5 = highPass5.step(x5);
    return highPass15.step(s15);
  }
  TOVREL_SIMD_INLINE void storeStates(const Sections& s) const
  {
    highPass5.storeStates(s.highPass5L, s.highPass5R);
    highPass15.storeStates(s.highPass15L, s.highPass15R);
  }
};

// or in one AVX register (in functions with target("avx2") or wider).
struct OneQuad
{
  HighPassQuad highPass;

  TOVREL_SIMD_INLINE explicit OneQuad(const Sections& s)
      : highPass(s.highPass5L, s.highPass5R, s.highPass15L, s.highPass15R)
  {
  }
  TOVREL_SIMD_INLINE Double2 step(Double2 x5, Double2 s15, Double2& y5)
  {
    const Double4 y = highPass.step(__builtin_shufflevector(x5, s15, 0, 1, 2, 3));
    y5 = __builtin_shufflevector(y, y, 0, 1);
    return __builtin_shufflevector(y, y, 2, 3);
  }
  TOVREL_SIMD_INLINE void storeStates(const Sections& s) const
  {
    highPass.storeStates(s.highPass5L, s.highPass5R, s.highPass15L, s.highPass15R);
  }
};

// The chunk with the 5 Hz steps kAhead samples ahead of the 15 Hz steps, each sub-chunk's
// tangents taken once its 5 Hz steps are done: first the 5 Hz steps alone, then both side by
// side (Both), then the 15 Hz steps alone. The sections are independent, so only each one's
// own order matters, and it stays.
template <class Both>
TOVREL_SIMD_INLINE double runSteps(const Chunk& chunk, const Sections& s, VUClass& vu,
                                   double vuCoefficient, int n, Isa isa)
{
  // A copy whose pointers no store can reach, so that they stay in registers: a store through
  // memcpy may alias any object whose address has escaped.
  const Chunk c = chunk;
  VUClass needle = vu;
  double meter = 0.0;
  const int first = std::min(kAhead, n);
  {
    HighPassPair highPass5(s.highPass5L, s.highPass5R);
    for (int i = 0; i < first; ++i)
      simd::Sse2::store(c.u + 2 * i, highPass5.step(Double2{c.xL[i], c.xR[i]}));
    highPass5.storeStates(s.highPass5L, s.highPass5R);
  }
  vectormath::tan(c.u, c.tanU, 2 * first, isa);
  int i = 0; // the next 15 Hz step; the next 5 Hz step is i + kAhead
  {
    Both both(s);
    for (int ahead = first; ahead < n;)
    {
      const int count = std::min(kAhead, n - ahead);
      for (int k = 0; k < count; ++k, ++i)
      {
        Double2 y5;
        const Double2 y15 =
            both.step(Double2{c.xL[ahead + k], c.xR[ahead + k]}, saturated(c, i), y5);
        simd::Sse2::store(c.u + 2 * (ahead + k), y5);
        meter = finish(c, i, y15, needle, vuCoefficient);
      }
      vectormath::tan(c.u + 2 * ahead, c.tanU + 2 * ahead, 2 * count, isa);
      ahead += count;
    }
    both.storeStates(s);
  }
  {
    HighPassPair highPass15(s.highPass15L, s.highPass15R);
    for (; i < n; ++i)
      meter = finish(c, i, highPass15.step(saturated(c, i)), needle, vuCoefficient);
    highPass15.storeStates(s.highPass15L, s.highPass15R);
  }
  vu = needle;
  return meter;
}

double runSse2(const Chunk& c, const Sections& s, VUClass& vu, double vuCoefficient, int n, Isa isa)
{
  return runSteps<TwoPairs>(c, s, vu, vuCoefficient, n, isa);
}

__attribute__((target("avx2"))) double runAvx2(const Chunk& c, const Sections& s, VUClass& vu,
                                               double vuCoefficient, int n, Isa isa)
{
  return runSteps<OneQuad>(c, s, vu, vuCoefficient, n, isa);
}

} // namespace

double run(const Chunk& c, const Sections& s, VUClass& vu, double vuCoefficient, int n, Isa isa)
{
  if (isa == Isa::Avx2 || isa == Isa::Avx512)
    return runAvx2(c, s, vu, vuCoefficient, n, isa);
  return runSse2(c, s, vu, vuCoefficient, n, isa);
}

} // namespace wetchain
