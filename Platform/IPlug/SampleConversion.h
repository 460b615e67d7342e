#pragma once

// The 32-bit host samples to the plug-in's doubles and back, several at a time. Each value is
// the static_cast of its sample (the processor's rounding mode and flush-to-zero apply alike on
// every width).
namespace iplug
{

enum class SampleVectors
{
  Sse2,  // 2 values per instruction (every x86-64)
  Avx2,  // 4
  Avx512 // 8
};

// any thread: the widest this processor has.
SampleVectors BestSampleVectors();

// any thread (the audio thread in ProcessBuffers): to[i] = from[i] for i < n; the two do not
// overlap.
void ConvertSamples(const float* from, double* to, int n, SampleVectors width);
void ConvertSamples(const double* from, float* to, int n, SampleVectors width);

} // namespace iplug
