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

// The saturator on values u[j] with tangents t[j] for j < count, into t: a register at a time,
// the last ones one by one.
template <class L>
TOVREL_SIMD_INLINE void saturateLanes(const double* u, double* t, int count)
{
  int j = 0;
  for (; j + L::width <= count; j += L::width)
    L::store(t + j, saturateWithTan(L::load(u + j), L::load(t + j)));
  for (; j < count; ++j)
    t[j] = saturateWithTan(u[j], t[j]);
}

// Values u[2 from] to u[2 (from + count) - 1] (both channels of count samples) through the
// saturator, into tanU: the 15 Hz sections' inputs.
template <class L>
TOVREL_SIMD_INLINE void saturated(const Chunk& c, int from, int count, Isa isa)
{
  vectormath::tan(c.u + 2 * from, c.tanU + 2 * from, 2 * count, isa);
  saturateLanes<L>(c.u + 2 * from, c.tanU + 2 * from, 2 * count);
}

// The meter's input of sample i: its gain where the output step processes, 0.0 for a copy.
TOVREL_SIMD_INLINE double meterInput(const Chunk& c, int i)
{
  return c.processOn[i] == 1 ? c.gain[i] : 0.0;
}

// The same for samples from to from + count - 1, a register of samples of one channel at a time
// where every sample of the register processes, else one sample at a time: the offset alternates
// within a register, whose first sample has from's parity.
template <class L>
TOVREL_SIMD_INLINE void mixAndOutputLanes(const Chunk& c, int from, int count)
{
  using V = typename L::V;
  constexpr int W = L::width;
  double pattern[W];
  for (int k = 0; k < W; ++k)
    pattern[k] = (from + k) % 2 == 0 ? -c.offset : c.offset;
  const V d = L::load(pattern);
  int i = from;
  for (; i + W <= from + count; i += W)
  {
    const V outputGain = L::load(c.outputGain + i);
    const V m = L::load(c.mix + i);
    const V dryWeight = 1.001 - m;
    const V outL = (m * (L::load(c.wetL + i) * outputGain) + dryWeight * L::load(c.dryL + i)) - d;
    const V outR = (m * (L::load(c.wetR + i) * outputGain) + dryWeight * L::load(c.dryR + i)) - d;
    bool processed = true;
    for (int k = 0; k < W; ++k)
      processed &= c.processOn[i + k] == 1;
    if (processed) [[likely]]
    {
      L::store(c.outL + i, outL);
      L::store(c.outR + i, outR);
      continue;
    }
    for (int k = 0; k < W; ++k)
      mixAndOutput(c, i + k, Double2{c.wetL[i + k], c.wetR[i + k]});
  }
  for (; i < from + count; ++i)
    mixAndOutput(c, i, Double2{c.wetL[i], c.wetR[i]});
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

// The chunk with the 5 Hz steps kAhead samples ahead of the 15 Hz steps: first the 5 Hz steps
// alone, then both side by side (Both), then the 15 Hz steps alone. The sections and the meter
// are independent recursions, so only each one's own order matters, and it stays. The stages
// that recur on nothing run over whole sub-chunks in lanes of L: the saturator once a
// sub-chunk's 5 Hz steps are done, the mix and the output step once its 15 Hz steps are.
template <class L, class Both>
TOVREL_SIMD_INLINE double runLanes(const Chunk& chunk, const Sections& s, VUClass& vu,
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
  saturated<L>(c, 0, first, isa);
  int i = 0; // the next 15 Hz step; the next 5 Hz step is i + kAhead
  {
    Both both(s);
    for (int ahead = first; ahead < n;)
    {
      const int count = std::min(kAhead, n - ahead);
      for (int k = 0; k < count; ++k)
      {
        Double2 y5;
        const Double2 y15 = both.step(Double2{c.xL[ahead + k], c.xR[ahead + k]},
                                      loadPair(c.tanU + 2 * (i + k)), y5);
        simd::Sse2::store(c.u + 2 * (ahead + k), y5);
        c.wetL[i + k] = y15[0];
        c.wetR[i + k] = y15[1];
        meter = needle.Step(meterInput(c, i + k), vuCoefficient);
      }
      saturated<L>(c, ahead, count, isa);
      mixAndOutputLanes<L>(c, i, count);
      i += count;
      ahead += count;
    }
    both.storeStates(s);
  }
  {
    HighPassPair highPass15(s.highPass15L, s.highPass15R);
    for (int k = i; k < n; ++k)
    {
      const Double2 y15 = highPass15.step(loadPair(c.tanU + 2 * k));
      c.wetL[k] = y15[0];
      c.wetR[k] = y15[1];
      meter = needle.Step(meterInput(c, k), vuCoefficient);
    }
    highPass15.storeStates(s.highPass15L, s.highPass15R);
    mixAndOutputLanes<L>(c, i, n - i);
  }
  vu = needle;
  return meter;
}

double runSse2(const Chunk& c, const Sections& s, VUClass& vu, double vuCoefficient, int n, Isa isa)
{
  return runLanes<simd::Sse2, TwoPairs>(c, s, vu, vuCoefficient, n, isa);
}

__attribute__((target("avx2"))) double runAvx2(const Chunk& c, const Sections& s, VUClass& vu,
                                               double vuCoefficient, int n, Isa isa)
{
  return runLanes<simd::Avx2, OneQuad>(c, s, vu, vuCoefficient, n, isa);
}

__attribute__((target("avx512f"))) double runAvx512(const Chunk& c, const Sections& s, VUClass& vu,
                                                    double vuCoefficient, int n, Isa isa)
{
  return runLanes<simd::Avx512, OneQuad>(c, s, vu, vuCoefficient, n, isa);
}

} // namespace

double run(const Chunk& c, const Sections& s, VUClass& vu, double vuCoefficient, int n, Isa isa)
{
  if (isa == Isa::Avx512)
    return runAvx512(c, s, vu, vuCoefficient, n, isa);
  if (isa == Isa::Avx2)
    return runAvx2(c, s, vu, vuCoefficient, n, isa);
  return runSse2(c, s, vu, vuCoefficient, n, isa);
}

} // namespace wetchain
