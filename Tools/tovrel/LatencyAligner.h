#pragma once

// Lines the plug-in's output up with its input. With a latency of L, the frame that the plug-in
// produces at position p belongs to input frame p - L: the aligner drops the first L frames,
// keeps exactly as many frames as the input has (the caller feeds silence after the input's
// end until done), and when the latency changes during the run drops frames (longer) or inserts
// silence (shorter) so that what follows still lines up.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovrel
{

class LatencyAligner
{
public:
  LatencyAligner(size_t channels, uint64_t inputFrames);

  // The latency that holds for the frames pushed from now on (and for the block just
  // processed, when called before its push).
  void setLatency(uint64_t samples) { latencySamples = samples; }
  uint64_t latency() const { return latencySamples; }

  // Takes frames interleaved frames as the plug-in produced them and appends the ones that
  // belong in the output to kept (which it clears first).
  void push(const double* interleaved, size_t frames, std::vector<double>& kept);

  // The input turned out to end at that many frames (a stream, or a header that promised more).
  void setInputFrames(uint64_t frames) { total = frames; }

  bool done() const { return written >= total; }
  uint64_t framesWritten() const { return written; }

private:
  size_t channels;
  uint64_t total;
  uint64_t latencySamples = 0;
  uint64_t produced = 0;
  uint64_t written = 0;
};

} // namespace tovrel
