#include "LatencyAligner.h"

#include <algorithm>

namespace tovrel
{

LatencyAligner::LatencyAligner(size_t channelCount, uint64_t inputFrames)
    : channels(channelCount), total(inputFrames)
{
}

void LatencyAligner::push(const double* interleaved, size_t frames, std::vector<double>& kept)
{
  kept.clear();
  for (size_t f = 0; f < frames && written < total; ++f)
  {
    const uint64_t position = produced + f;
    if (position < latencySamples)
      continue;
    const uint64_t inputFrame = position - latencySamples;
    if (inputFrame < written)
      continue; // the latency grew: this input frame is already out
    // The latency shrank: the input frames in between never come out of the plug-in.
    const uint64_t gap = std::min(inputFrame - written, total - written);
    kept.insert(kept.end(), gap * channels, 0.0);
    written += gap;
    if (written >= total)
      break;
    kept.insert(kept.end(), interleaved + f * channels, interleaved + (f + 1) * channels);
    ++written;
  }
  produced += frames;
}

} // namespace tovrel
