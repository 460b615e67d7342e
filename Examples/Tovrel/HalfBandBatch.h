#pragma once

#include "OSAA.h"
#include "SimdLanes.h"

// Many OSAA calls at once, in the 2x oversampler's pattern of two calls per host-rate frame. The
// results are bit for bit those of the same sequence of OSAA::process calls, and the filter's
// members end as those calls leave them; only the work differs:
// - a call's history is a window into two time-ordered arrays, one per phase of the pair, so
//   nothing shifts per call;
// - a zero tap adds 0 * (finite pair) = +-0, which leaves a running sum unchanged apart from the
//   sign of a zero sum, and every output ends with "- offset" (never 0), which makes that sign
//   irrelevant: such taps are skipped while the samples they meet are finite and small enough
//   for their pair sums not to overflow; otherwise that output takes the full sum;
// - independent outputs are summed in vector lanes (SSE2, AVX2 or AVX-512, as the caller picks),
//   each lane in the scalar order;
// - an output that is never used (the decimator's second call) is not summed at all.
namespace halfband
{

constexpr int kMaxFrames = 128; // host-rate frames per batch call

// Working memory of one batch call; the owner keeps it (the plug-in holds one as a member).
struct Scratch
{
  // The stored samples of the pair's first and second calls in time order: first[64 + t] and
  // second[65 + t] for frame t of the batch; negative t is the history the batch started from.
  alignas(32) double first[64 + kMaxFrames];
  alignas(32) double second[65 + kMaxFrames];
  double sums[kMaxFrames];
  // Running counts of samples that stop a zero tap from being skipped, one per array entry + 1.
  int firstDirty[64 + kMaxFrames + 1];
  int secondDirty[65 + kMaxFrames + 1];
};

// Interpolation: for each i < n, filter.process(x[i]) then filter.process(0.0); the two outputs
// go to first[i] and second[i]. n is 0 to kMaxFrames. Audio thread.
void upsample(OSAA& filter, const double* x, double* first, double* second, int n, Scratch& scratch,
              simd::Isa isa);

// Decimation: for each i < n, filter.process(a[i]) then filter.process(b[i]); the first call's
// output goes to kept[i], the second's is dropped. n is 0 to kMaxFrames. Audio thread.
void decimate(OSAA& filter, const double* a, const double* b, double* kept, int n, Scratch& scratch,
              simd::Isa isa);

} // namespace halfband
