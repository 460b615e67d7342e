#include "HalfBandBatch.h"

#include "SimdLanes.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

// The lane kernels pass vectors only between inline functions (see SimdLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace halfband
{

using simd::Isa;

namespace
{

// The taps that multiply a pair of history samples and are not zero: tap 2j + 1 for j = 0 to 31.
constexpr std::array<double, 32> kOdd = []
{
  std::array<double, 32> odd{};
  for (int j = 0; j < 32; ++j)
    odd[j] = OSAA::table[2 * j + 1];
  return odd;
}();
constexpr double kCentre = OSAA::table[64];

// A sample that a zero tap may meet without changing the sum: finite and below 2^1022 in
// magnitude, so that no pair sum overflows.
inline bool clean(double v)
{
  return (std::bit_cast<std::uint64_t>(v) & 0x7fffffffffffffffu) < 0x7fd0000000000000u;
}

bool allClean(const double* v, int count)
{
  // |v| < 2^1022 as doubles: false for NaN and the infinities too.
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d limit = _mm_set1_pd(0x1p1022);
  __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  int i = 0;
  for (; i + 2 <= count; i += 2)
    ok = _mm_and_pd(ok, _mm_cmplt_pd(_mm_and_pd(_mm_loadu_pd(v + i), magnitude), limit));
  bool all = _mm_movemask_pd(ok) == 3;
  for (; i < count; ++i)
    all = all && clean(v[i]);
  return all;
}

// Whether every v[i] equals `value`, which is neither 0 nor NaN: then == means the same bits.
bool allEqual(const double* v, int count, double value)
{
  const __m128d want = _mm_set1_pd(value);
  __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  int i = 0;
  for (; i + 2 <= count; i += 2)
    ok = _mm_and_pd(ok, _mm_cmpeq_pd(_mm_loadu_pd(v + i), want));
  bool all = _mm_movemask_pd(ok) == 3;
  for (; i < count; ++i)
    all = all && v[i] == value;
  return all;
}

// sums[t] = sum over j = 0..31, ascending, of kOdd[j] * (x[t + lo - j] + x[t + hi + j]): the
// non-zero pairs of one call's running sum, for t from `from` to n - 1.
void pairSumsScalar(const double* x, int lo, int hi, double* sums, int from, int n)
{
  for (int t = from; t < n; ++t)
  {
    double acc = kOdd[0] * (x[t + lo] + x[t + hi]);
    for (int j = 1; j < 32; ++j)
      acc += kOdd[j] * (x[t + lo - j] + x[t + hi + j]);
    sums[t] = acc;
  }
}

// The same sums, W outputs to a register and four registers at a time, so that the additions of
// one output do not wait on each other's latency; then one register at a time. Each lane adds its
// terms in the scalar order. Returns how many outputs it did.
template <class L>
TOVREL_SIMD_INLINE int pairSumsLanes(const double* x, int lo, int hi, double* sums, int n)
{
  using V = typename L::V;
  constexpr int W = L::width;
  int t = 0;
  for (; t + 4 * W <= n; t += 4 * W)
  {
    const double* a = x + t + lo;
    const double* b = x + t + hi;
    V s[4];
    V c = L::broadcast(kOdd[0]);
    for (int r = 0; r < 4; ++r)
      s[r] = c * (L::load(a + r * W) + L::load(b + r * W));
    for (int j = 1; j < 32; ++j)
    {
      c = L::broadcast(kOdd[j]);
      for (int r = 0; r < 4; ++r)
        s[r] = s[r] + c * (L::load(a + r * W - j) + L::load(b + r * W + j));
    }
    for (int r = 0; r < 4; ++r)
      L::store(sums + t + r * W, s[r]);
  }
  for (; t + W <= n; t += W)
  {
    const double* a = x + t + lo;
    const double* b = x + t + hi;
    V s = L::broadcast(kOdd[0]) * (L::load(a) + L::load(b));
    for (int j = 1; j < 32; ++j)
      s = s + L::broadcast(kOdd[j]) * (L::load(a - j) + L::load(b + j));
    L::store(sums + t, s);
  }
  return t;
}

int pairSumsSse2(const double* x, int lo, int hi, double* sums, int n)
{
  return pairSumsLanes<simd::Sse2>(x, lo, hi, sums, n);
}

__attribute__((target("avx2"))) int pairSumsAvx2(const double* x, int lo, int hi, double* sums,
                                                 int n)
{
  return pairSumsLanes<simd::Avx2>(x, lo, hi, sums, n);
}

__attribute__((target("avx512f"))) int pairSumsAvx512(const double* x, int lo, int hi, double* sums,
                                                      int n)
{
  return pairSumsLanes<simd::Avx512>(x, lo, hi, sums, n);
}

void pairSums(const double* x, int lo, int hi, double* sums, int n, Isa isa)
{
  int done = 0;
  if (isa == Isa::Avx512)
    done = pairSumsAvx512(x, lo, hi, sums, n);
  if (isa == Isa::Avx512 || isa == Isa::Avx2)
    done += pairSumsAvx2(x + done, lo, hi, sums + done, n - done);
  if (isa != Isa::Scalar)
    done += pairSumsSse2(x + done, lo, hi, sums + done, n - done);
  pairSumsScalar(x, lo, hi, sums, done, n);
}

// The two phases of a batch as time-ordered views: first(t) and second(t) are the samples stored
// by the first and the second call of frame t, negative t reaching back into the history.
struct Phases
{
  double* first;  // valid from t = -64
  double* second; // valid from t = -65
};

Phases load(const OSAA& filter, Scratch& s)
{
  Phases p{s.first + 64, s.second + 65};
  // Between two frames the newest history sample is a second call's, then a first call's.
  for (int i = 0; i <= 64; ++i)
    p.second[-1 - i] = filter.history[2 * i];
  for (int i = 0; i < 64; ++i)
    p.first[-1 - i] = filter.history[2 * i + 1];
  return p;
}

void store(OSAA& filter, const Phases& p, int n)
{
  for (int i = 0; i <= 64; ++i)
    filter.history[2 * i] = p.second[n - 1 - i];
  for (int i = 0; i < 64; ++i)
    filter.history[2 * i + 1] = p.first[n - 1 - i];
  filter.storeCoefficients();
}

// The literal sum of the call that stored newest(t): all 65 taps, zero ones included. Its
// history alternates between the newest call's phase (even k) and the other phase (odd k),
// which is one frame behind when the newest call is a first call.
double fullSum(const double* newest, const double* other, int otherShift, int t, double offset)
{
  auto h = [&](int k) { return k % 2 == 0 ? newest[t - k / 2] : other[t + otherShift - k / 2]; };
  double y = OSAA::table[0] * (h(0) + h(128));
  for (int k = 1; k <= 63; ++k)
    y += OSAA::table[k] * (h(k) + h(128 - k));
  y += OSAA::table[64] * h(64);
  return y - offset;
}

// Outputs whose zero taps meet a sample that is not clean, or every output when `everything`,
// take the full sum. `newest` holds the samples that the zero taps meet; counts is scratch of
// n + 65 entries.
template <class Full>
void repair(const double* newest, int* counts, int n, double* out, bool everything, Full full)
{
  // counts[i + 1] = samples not clean among newest[-64 .. i - 64].
  counts[0] = 0;
  for (int i = 0; i < n + 64; ++i)
    counts[i + 1] = counts[i] + (clean(newest[i - 64]) ? 0 : 1);
  for (int t = 0; t < n; ++t)
    if (everything || counts[t + 65] != counts[t]) // among newest[t - 64 .. t]
      out[t] = full(t);
}

} // namespace

void upsample(OSAA& filter, const double* x, double* first, double* second, int n, Scratch& scratch,
              Isa isa)
{
  if (n <= 0)
    return;
  const double d1 = -filter.denormal; // offset of every first call of a pair
  const double d2 = filter.denormal;  // and of every second call
  const Phases p = load(filter, scratch);
  for (int t = 0; t < n; ++t)
  {
    p.first[t] = x[t] + d1;
    p.second[t] = 0.0 + d2;
  }

  // First calls: their non-zero pairs meet only the stuffed zeros. Once the history holds
  // nothing else, that part of the sum is one constant, formed in the same order.
  const double stuffed = 0.0 + d2;
  if (stuffed != 0 && allEqual(p.second - 64, 64, stuffed))
  {
    double s = kOdd[0] * (stuffed + stuffed);
    for (int j = 1; j < 32; ++j)
      s += kOdd[j] * (stuffed + stuffed);
    for (int t = 0; t < n; ++t)
      scratch.sums[t] = s;
  }
  else
  {
    pairSums(p.second, -1, -64, scratch.sums, n, isa);
  }
  for (int t = 0; t < n; ++t)
    first[t] = (scratch.sums[t] + kCentre * p.first[t - 32]) - d1;

  // Second calls: their non-zero pairs meet the real samples.
  pairSums(p.first, 0, -63, scratch.sums, n, isa);
  for (int t = 0; t < n; ++t)
    second[t] = (scratch.sums[t] + kCentre * p.second[t - 32]) - d2;

  // An offset of 0 would let the sign of a zero sum through; then every output is summed fully.
  const bool everything = d1 == 0;
  if (everything || !allClean(p.first - 64, n + 64))
    repair(p.first, scratch.firstDirty, n, first, everything,
           [&](int t) { return fullSum(p.first, p.second, -1, t, d1); });
  if (everything || !allClean(p.second - 64, n + 64))
    repair(p.second, scratch.secondDirty, n, second, everything,
           [&](int t) { return fullSum(p.second, p.first, 0, t, d2); });
  store(filter, p, n);
}

void decimate(OSAA& filter, const double* a, const double* b, double* kept, int n, Scratch& scratch,
              Isa isa)
{
  if (n <= 0)
    return;
  const double d1 = -filter.denormal;
  const double d2 = filter.denormal;
  const Phases p = load(filter, scratch);
  for (int t = 0; t < n; ++t)
  {
    p.first[t] = a[t] + d1;
    p.second[t] = b[t] + d2;
  }
  pairSums(p.second, -1, -64, scratch.sums, n, isa);
  for (int t = 0; t < n; ++t)
    kept[t] = (scratch.sums[t] + kCentre * p.first[t - 32]) - d1;
  const bool everything = d1 == 0;
  if (everything || !allClean(p.first - 64, n + 64))
    repair(p.first, scratch.firstDirty, n, kept, everything,
           [&](int t) { return fullSum(p.first, p.second, -1, t, d1); });
  store(filter, p, n);
}

} // namespace halfband
