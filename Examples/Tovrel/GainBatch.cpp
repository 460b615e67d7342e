/*
 * Turns natural-log envelopes into compressor gains in dB. The kernel picked by instruction set
 * takes whole registers from index 0 and returns its count; compressor::gainForLevel finishes the
 * remainder. Whichever part handles the last level writes the slope, so the kernel has to run
 * before the tail.
 */
#include "GainBatch.h"

#include "compressor.h"

// The lane kernels pass vectors only between inline functions (see SimdLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace gainbatch
{
namespace
{

using simd::Isa;

constexpr double kToDb = 8.685889638065037; // natural log to dB

// A register of levels at a time; returns how many it did, the slope of the last in `slope`.
template <class L>
TOVREL_SIMD_INLINE int gainsLanes(const double* logEnvelope, double* gainDb, int n, const Knee& k,
                                  double& slope)
{
  using V = typename L::V;
  using M = typename L::M;
  constexpr int W = L::width;
  const double slopeOfRatio = 1 - 1 / k.ratio;
  const V kneeLow = L::broadcast(k.kneeLow);
  const V kneeHigh = L::broadcast(k.kneeHigh);
  const V kneeWidth = L::broadcast(k.kneeWidth);
  const V threshold = L::broadcast(k.thresholdDb);
  const V straight = L::broadcast(slopeOfRatio);
  const V zero = L::broadcast(0.0);
  // With a zero width the division by kneeWidth gives infinity or NaN, but this mask is then false
  // in every lane and those results are never selected.
  const M soft = L::less(zero, kneeWidth);
  V lastSlope = straight;
  int i = 0;
  for (; i + W <= n; i += W)
  {
    const V level = L::load(logEnvelope + i) * kToDb;
    const M inKnee = L::both(soft, L::both(L::less(kneeLow, level), L::less(level, kneeHigh)));
    // Ratio 4, kneeLow -35, width 10, level -30: slope 0.75 * (5 / 10 * 0.5) = 0.1875, gain 0.1875
    // * -5 = -0.9375 dB.
    const V kneeSlope = straight * ((level - kneeLow) / kneeWidth * 0.5);
    const V kneeGain = kneeSlope * (kneeLow - level);
    const V line = straight * (threshold - level);
    const V lineGain = L::select(L::less(line, zero), line, zero); // no boost, NaN as 0 dB
    L::store(gainDb + i, L::select(inKnee, kneeGain, lineGain));
    lastSlope = L::select(inKnee, kneeSlope, straight);
  }
  // With n below W no register ran, and slope must keep the caller's value.
  if (i > 0)
    slope = lastSlope[W - 1];
  return i;
}

int gainsSse2(const double* logEnvelope, double* gainDb, int n, const Knee& k, double& slope)
{
  return gainsLanes<simd::Sse2>(logEnvelope, gainDb, n, k, slope);
}

// The target attribute lets the inlined lanes use AVX2, so call this only on a processor that has
// it.
__attribute__((target("avx2"))) int gainsAvx2(const double* logEnvelope, double* gainDb, int n,
                                              const Knee& k, double& slope)
{
  return gainsLanes<simd::Avx2>(logEnvelope, gainDb, n, k, slope);
}

__attribute__((target("avx512f"))) int gainsAvx512(const double* logEnvelope, double* gainDb, int n,
                                                   const Knee& k, double& slope)
{
  return gainsLanes<simd::Avx512>(logEnvelope, gainDb, n, k, slope);
}

} // namespace

void gains(const double* logEnvelope, double* gainDb, int n, const Knee& k, double& slope, Isa isa)
{
  // Stays 0 for Isa::Scalar, which leaves every level to the loop below.
  int done = 0;
  if (isa == Isa::Avx512)
    done = gainsAvx512(logEnvelope, gainDb, n, k, slope);
  else if (isa == Isa::Avx2)
    done = gainsAvx2(logEnvelope, gainDb, n, k, slope);
  else if (isa == Isa::Sse2)
    done = gainsSse2(logEnvelope, gainDb, n, k, slope);
  for (int i = done; i < n; ++i)
    gainDb[i] = compressor::gainForLevel(logEnvelope[i] * kToDb, k.ratio, k.thresholdDb,
                                         k.kneeWidth, k.kneeLow, k.kneeHigh, slope);
}

} // namespace gainbatch
