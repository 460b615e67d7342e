#pragma once

// Test material and bit-exact comparison for the audio-path tests.

#include "ReferenceTovrel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audiocheck
{

// A drum-like test signal: decaying bursts of tone and noise with peaks past 1.0 (so that the
// detector shaping meets N > 1), both polarities, every value exactly representable as a float
// so that 32-bit and 64-bit runs see the same samples.
inline std::vector<double> Signal(int n, unsigned seed, double peak = 1.4)
{
  std::vector<double> x(static_cast<size_t>(n));
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (int i = 0; i < n; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0; // -1..1
    const int phase = i % 1500;                                             // one hit per 1500
    const double decay = std::exp(-phase / 250.0);
    const double tone = std::sin(0.031 * i + seed) * 0.7 + std::sin(0.0021 * i) * 0.3;
    const double v = peak * decay * (0.75 * tone + 0.25 * noise) + 0.02 * noise;
    x[static_cast<size_t>(i)] = static_cast<double>(static_cast<float>(v));
  }
  return x;
}

inline bool SameBits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Index of the first sample whose bits differ, or -1.
inline long FirstDifference(const double* a, const double* b, long n)
{
  for (long i = 0; i < n; ++i)
    if (!SameBits(a[i], b[i]))
      return i;
  return -1;
}

inline long FirstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    return 0;
  return FirstDifference(a.data(), b.data(), static_cast<long>(a.size()));
}

// Describes the first difference for a failure message.
inline std::string Describe(const std::vector<double>& actual, const std::vector<double>& expected)
{
  const long i = FirstDifference(actual, expected);
  if (i < 0)
    return "identical";
  if (actual.size() != expected.size())
    return "sizes differ: " + std::to_string(actual.size()) + " vs " +
           std::to_string(expected.size());
  char text[160];
  std::snprintf(text, sizeof text, "first difference at %ld: %.17g vs expected %.17g", i,
                actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]);
  return text;
}

// Four input channels (main L, R, sidechain L, R) and two outputs for one block.
struct Block
{
  std::vector<double> in[4];
  std::vector<double> out[2];

  explicit Block(int n)
  {
    for (auto& c : in)
      c.assign(static_cast<size_t>(n), 0.0);
    for (auto& c : out)
      c.assign(static_cast<size_t>(n), 0.0);
  }
  int frames() const { return static_cast<int>(in[0].size()); }
};

// Runs the reference over one block; a channel that the host's layout lacks must be zeros in b.
inline void RunReference(reference::ReferenceTovrel& ref, Block& b, double sampleRate,
                         int nOutputsConnected = 2,
                         const reference::ReferenceTovrel::SampleHook& hook = {})
{
  const double* in4[4] = {b.in[0].data(), b.in[1].data(), b.in[2].data(), b.in[3].data()};
  double* out2[2] = {b.out[0].data(), b.out[1].data()};
  ref.processBlock(in4, out2, b.frames(), sampleRate, nOutputsConnected, hook);
}

} // namespace audiocheck
