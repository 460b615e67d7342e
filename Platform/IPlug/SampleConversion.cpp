/*
 * Converts blocks of samples between float and double at a vector width the caller picks.
 * BestSampleVectors asks the processor; ConvertSamples does not check again, so a width the
 * processor lacks ends in an illegal instruction. Each vector routine converts whole blocks, then
 * hands the index where it stopped to the scalar loop, which finishes the rest.
 */
#include "SampleConversion.h"

#include <immintrin.h>

namespace iplug
{

namespace
{

// The tail, and the whole on SSE2, where the compiler's own vectors do.
void Widen(const float* from, double* to, int i, int n)
{
  for (; i < n; ++i)
    to[i] = from[i];
}

void Narrow(const double* from, float* to, int i, int n)
{
  for (; i < n; ++i)
    to[i] = static_cast<float>(from[i]);
}

__attribute__((target("avx2"))) void WidenAvx2(const float* from, double* to, int n)
{
  int i = 0;
  // For n = 21, blocks start at 0 and 8, i ends at 16, and Widen converts the last 5. Unaligned
  // loads and stores let the buffers start at any sample.
  for (; i + 8 <= n; i += 8)
  {
    _mm256_storeu_pd(to + i, _mm256_cvtps_pd(_mm_loadu_ps(from + i)));
    _mm256_storeu_pd(to + i + 4, _mm256_cvtps_pd(_mm_loadu_ps(from + i + 4)));
  }
  Widen(from, to, i, n);
}

__attribute__((target("avx2"))) void NarrowAvx2(const double* from, float* to, int n)
{
  int i = 0;
  for (; i + 8 <= n; i += 8)
  {
    _mm_storeu_ps(to + i, _mm256_cvtpd_ps(_mm256_loadu_pd(from + i)));
    _mm_storeu_ps(to + i + 4, _mm256_cvtpd_ps(_mm256_loadu_pd(from + i + 4)));
  }
  Narrow(from, to, i, n);
}

// Every lane; the masked forms, as GCC 12 warns of the plain ones' undefined start value.
constexpr __mmask8 kAll = 0xFF;

// Asks for avx512f alone, the one feature BestSampleVectors tests before choosing this width.
__attribute__((target("avx512f"))) void WidenAvx512(const float* from, double* to, int n)
{
  int i = 0;
  for (; i + 16 <= n; i += 16)
  {
    _mm512_storeu_pd(to + i, _mm512_maskz_cvtps_pd(kAll, _mm256_loadu_ps(from + i)));
    _mm512_storeu_pd(to + i + 8, _mm512_maskz_cvtps_pd(kAll, _mm256_loadu_ps(from + i + 8)));
  }
  Widen(from, to, i, n);
}

__attribute__((target("avx512f"))) void NarrowAvx512(const double* from, float* to, int n)
{
  int i = 0;
  // Below 16 samples no block runs; for n = 40, two do, and the last 8 go to Narrow.
  for (; i + 16 <= n; i += 16)
  {
    _mm256_storeu_ps(to + i, _mm512_maskz_cvtpd_ps(kAll, _mm512_loadu_pd(from + i)));
    _mm256_storeu_ps(to + i + 8, _mm512_maskz_cvtpd_ps(kAll, _mm512_loadu_pd(from + i + 8)));
  }
  Narrow(from, to, i, n);
}

} // namespace

SampleVectors BestSampleVectors()
{
  // Widest first: processors with AVX-512F have AVX2 as well, so the other order would never
  // choose Avx512.
  if (__builtin_cpu_supports("avx512f"))
    return SampleVectors::Avx512;
  if (__builtin_cpu_supports("avx2"))
    return SampleVectors::Avx2;
  return SampleVectors::Sse2;
}

void ConvertSamples(const float* from, double* to, int n, SampleVectors width)
{
  if (width == SampleVectors::Avx512)
    WidenAvx512(from, to, n);
  else if (width == SampleVectors::Avx2)
    WidenAvx2(from, to, n);
  else
    Widen(from, to, 0, n);
}

void ConvertSamples(const double* from, float* to, int n, SampleVectors width)
{
  if (width == SampleVectors::Avx512)
    NarrowAvx512(from, to, n);
  else if (width == SampleVectors::Avx2)
    NarrowAvx2(from, to, n);
  else
    Narrow(from, to, 0, n);
}

} // namespace iplug
