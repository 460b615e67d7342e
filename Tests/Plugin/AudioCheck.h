#pragma once

// Test material and the comparisons of the audio-path tests: bit for bit where the plug-in runs
// the reference's operations in the reference's order (copies, the offset, the envelope), and
// within the tolerance of the vector math library where its log, exp and tan stand in for the
// scalar calls (every processed output, the gains, the meter, the filter states after them).

#include "ReferenceTovrel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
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

// The tolerance where the vector math stands in for the scalar calls: relative to max(1, |x|).
constexpr double kTolerance = 1e-12;

// Whether `actual` is within the tolerance of `expected`: the same bits, NaN on both sides (the
// sign and payload of a NaN follow the operand order that a compiler picks for a commutative
// operation), or both finite and no further apart than kTolerance * max(1, |expected|).
inline bool Close(double actual, double expected)
{
  if (SameBits(actual, expected) || (std::isnan(actual) && std::isnan(expected)))
    return true;
  return std::isfinite(actual) && std::isfinite(expected) &&
         std::fabs(actual - expected) <= kTolerance * std::fmax(1.0, std::fabs(expected));
}

// The same for a value that reached the host as a float: the float nearest to some value within
// the tolerance of `expected`.
inline bool CloseAsFloat(double actual, double expected)
{
  if (std::isnan(expected) || std::isnan(actual))
    return std::isnan(expected) && std::isnan(actual);
  const double tolerance = kTolerance * std::fmax(1.0, std::fabs(expected));
  const double lo = static_cast<float>(expected - tolerance);
  const double hi = static_cast<float>(expected + tolerance);
  return actual >= lo && actual <= hi;
}

// Index of the first output sample of the reference's last block that `actual` does not match,
// or -1: a copy of the input (every sample of a pass-through block, and a sample whose output
// step read "Bypass" at 0) bit for bit, a processed sample within the tolerance; compared as the
// host's floats when asFloat (`expected` holds the reference's own doubles either way), where a
// copied subnormal float comes out as zero.
inline long FirstMismatch(const std::vector<double>& actual, const std::vector<double>& expected,
                          const reference::ReferenceTovrel& ref, bool asFloat = false)
{
  if (actual.size() != expected.size())
    return 0;
  const std::vector<reference::ReferenceTovrel::SampleTrace>& trace = ref.lastBlock();
  for (size_t i = 0; i < actual.size(); ++i)
  {
    const bool processed = i < trace.size() && !trace[i].copied;
    bool match;
    if (processed)
      match = asFloat ? CloseAsFloat(actual[i], expected[i]) : Close(actual[i], expected[i]);
    else
    {
      double copy = expected[i];
      if (asFloat)
      {
        copy = static_cast<float>(copy);
        // The plug-in processes with subnormals read as zero, its conversions of a 32-bit host's
        // samples too: a subnormal float comes out of a copy as a zero of its sign.
        if (std::fabs(copy) < std::numeric_limits<float>::min())
          copy = std::copysign(0.0, copy);
      }
      match = SameBits(actual[i], copy) || (std::isnan(actual[i]) && std::isnan(copy));
    }
    if (!match)
      return static_cast<long>(i);
  }
  return -1;
}

// Describes the sample at index i where `actual` and `expected` part (a `what` such as
// "difference"), for a failure message.
inline std::string DescribeAt(long i, const std::vector<double>& actual,
                              const std::vector<double>& expected, const char* what)
{
  if (actual.size() != expected.size())
    return "sizes differ: " + std::to_string(actual.size()) + " vs " +
           std::to_string(expected.size());
  char text[160];
  std::snprintf(text, sizeof text, "first %s at %ld: %.17g vs expected %.17g", what, i,
                actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]);
  return text;
}

// Describes a mismatch at index i (from FirstMismatch) for a failure message.
inline std::string DescribeMismatchAt(long i, const std::vector<double>& actual,
                                      const std::vector<double>& expected)
{
  return i < 0 ? "within the tolerance" : DescribeAt(i, actual, expected, "mismatch");
}

// Describes the first difference for a failure message.
inline std::string Describe(const std::vector<double>& actual, const std::vector<double>& expected)
{
  const long i = FirstDifference(actual, expected);
  return i < 0 ? "identical" : DescribeAt(i, actual, expected, "difference");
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
