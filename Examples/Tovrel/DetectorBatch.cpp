#include "DetectorBatch.h"

#include <emmintrin.h>

#include <cmath>

// The lane kernels pass vectors only between inline functions (see SimdLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace detector
{
namespace
{

using simd::Isa;

// a > b ? x : y on masks: whether a detector value is positive follows the waveform, which the
// processor cannot predict.
inline double selectGreater(double a, double b, double x, double y)
{
  const __m128d m = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b)); // false for NaN
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(m, _mm_set_sd(x)), _mm_andnot_pd(m, _mm_set_sd(y))));
}

// One sample of run.
inline void sample(const Inputs& in, const double* decay, int steps, double* lo, double* ro,
                   double* magnitude, int i)
{
  const double d = i % 2 == 0 ? in.d0 : -in.d0;
  const double l = in.inL[i] - d;
  const double r = in.inR[i] - d;
  lo[i] = l;
  ro[i] = r;
  const double det = in.sidechain[i] == 1.0 ? (in.scL[i] + in.scR[i]) * 0.5 : (l + r) * 0.5;
  magnitude[i] = std::fabs(shape(det, in.ratio[i], decay, steps));
}

// A register of samples at a time; returns how many it did. The offsets alternate within a
// register, which starts at an even sample.
template <class L>
TOVREL_SIMD_INLINE int runLanes(const Inputs& in, const double* decay, int steps, double* lo,
                                double* ro, double* magnitude, int n)
{
  using V = typename L::V;
  using M = typename L::M;
  constexpr int W = L::width;
  double pattern[W];
  for (int k = 0; k < W; ++k)
    pattern[k] = k % 2 == 0 ? in.d0 : -in.d0;
  const V d = L::load(pattern);
  const V zero = L::broadcast(0.0);
  const V one = L::broadcast(1.0);
  const V decay1 = L::broadcast(decay[1]); // N = 1
  int i = 0;
  for (; i + W <= n; i += W)
  {
    const V l = L::load(in.inL + i) - d;
    const V r = L::load(in.inR + i) - d;
    L::store(lo + i, l);
    L::store(ro + i, r);
    const M keyed = L::lessEqual(one, L::load(in.sidechain + i)); // the flag is 1.0 or 0.0
    const V det =
        L::select(keyed, (L::load(in.scL + i) + L::load(in.scR + i)) * 0.5, (l + r) * 0.5);
    if (!L::all(L::lessEqual(det, one))) [[unlikely]]
    {
      for (int k = i; k < i + W; ++k)
        sample(in, decay, steps, lo, ro, magnitude, k);
      continue;
    }
    const V T = 1.0 - (det + 192.0) * L::load(in.ratio + i);
    const V C = T + (1.0 - T) * decay1;
    const V shaped = L::select(L::less(zero, det), det * C, det);
    L::store(magnitude + i, simd::magnitude(shaped));
  }
  return i;
}

int runSse2(const Inputs& in, const double* decay, int steps, double* lo, double* ro,
            double* magnitude, int n)
{
  return runLanes<simd::Sse2>(in, decay, steps, lo, ro, magnitude, n);
}

__attribute__((target("avx2"))) int runAvx2(const Inputs& in, const double* decay, int steps,
                                            double* lo, double* ro, double* magnitude, int n)
{
  return runLanes<simd::Avx2>(in, decay, steps, lo, ro, magnitude, n);
}

__attribute__((target("avx512f"))) int runAvx512(const Inputs& in, const double* decay, int steps,
                                                 double* lo, double* ro, double* magnitude, int n)
{
  return runLanes<simd::Avx512>(in, decay, steps, lo, ro, magnitude, n);
}

} // namespace

double shape(double det, double r, const double* decay, int steps)
{
  // ceil(det) for det in (0, steps] by truncation, which needs no rounding instruction; 0 else.
  const double inTable = selectGreater(det, 0.0, det <= steps ? det : 0.0, 0.0);
  const int truncated = static_cast<int>(inTable);
  const int index = truncated + (truncated < inTable ? 1 : 0);
  double e = decay[index];
  if (det > steps) [[unlikely]] // beyond the table, +infinity included
    e = std::exp(-std::ceil(det) / 441);
  const double T = 1 - (det + 192) * r;
  const double C = T + (1 - T) * e;
  return selectGreater(det, 0.0, det * C, det);
}

void run(const Inputs& in, const double* decay, int steps, double* lo, double* ro,
         double* magnitude, int n, Isa isa)
{
  int done = 0;
  if (isa == Isa::Avx512)
    done = runAvx512(in, decay, steps, lo, ro, magnitude, n);
  else if (isa == Isa::Avx2)
    done = runAvx2(in, decay, steps, lo, ro, magnitude, n);
  else if (isa == Isa::Sse2)
    done = runSse2(in, decay, steps, lo, ro, magnitude, n);
  for (int i = done; i < n; ++i)
    sample(in, decay, steps, lo, ro, magnitude, i);
}

} // namespace detector
