/*
 * Renders block by block: read the input, fill the buses, process, then take the output through
 * the LatencyAligner to the writer. Set-up comes before activation, and the parameter changes
 * travel with the first block. The loop ends when the aligner is done, not when the input ends, so
 * silence is fed in after the last frame until the delayed output has come out. The total length
 * and the latency can both change on the way, and the aligner is told of each change before the
 * block's output is pushed to it.
 */
#include "FileRenderer.h"

#include "Harness/Processor.h"
#include "Interruption.h"
#include "LatencyAligner.h"
#include "ToolError.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

// The file's sample for one channel of the bus: a mono file feeds every channel, a stereo file
// feeds a mono bus with its mix.
double busSample(const double* frame, int fileChannels, int busChannels, int channel)
{
  if (busChannels == 1 && fileChannels == 2)
    return (frame[0] + frame[1]) * 0.5;
  // Channels beyond the file's last repeat that last one: for a stereo file, bus channel 3 reads
  // min(3, 1) = 1, the right channel.
  return frame[std::min(channel, fileChannels - 1)];
}

// Interleaved file frames into the bus's channels.
void fillBus(harness::Processor& processor, int32 bus, int busChannels, const double* frames,
             int fileChannels, size_t count, bool use64)
{
  // Frames are interleaved, so one channel's next sample lies fileChannels values further on.
  const auto stride = static_cast<size_t>(fileChannels);
  for (int c = 0; c < busChannels; ++c)
  {
    if (use64)
    {
      Sample64* samples = processor.channel64(kInput, bus, c);
      for (size_t f = 0; f < count; ++f)
        samples[f] = busSample(frames + f * stride, fileChannels, busChannels, c);
    }
    else
    {
      Sample32* samples = processor.channel32(kInput, bus, c);
      for (size_t f = 0; f < count; ++f)
        samples[f] =
            static_cast<Sample32>(busSample(frames + f * stride, fileChannels, busChannels, c));
    }
  }
}

double outputSample(harness::Processor& processor, int channel, size_t frame, bool use64)
{
  return use64 ? processor.channel64(kOutput, 0, channel)[frame]
               : static_cast<double>(processor.channel32(kOutput, 0, channel)[frame]);
}

// The output bus as interleaved file frames; stereo output for a mono file is mixed down.
void takeOutput(harness::Processor& processor, int busChannels, int fileChannels, size_t count,
                bool use64, std::vector<double>& frames)
{
  frames.resize(count * static_cast<size_t>(fileChannels));
  for (size_t f = 0; f < count; ++f)
  {
    for (int c = 0; c < fileChannels; ++c)
    {
      double value = outputSample(processor, c, f, use64);
      // With a mono file c is only ever 0, so value is the left output here and the right is
      // averaged in: 0.4 and 0.2 give 0.3.
      if (fileChannels == 1 && busChannels == 2)
        value = (value + outputSample(processor, 1, f, use64)) * 0.5;
      frames[f * static_cast<size_t>(fileChannels) + static_cast<size_t>(c)] = value;
    }
  }
}

// Reads count frames, silence past the end of the file; the number of file frames read.
size_t readBlock(SoundFileReader& reader, std::vector<double>& frames, size_t count)
{
  const auto channels = static_cast<size_t>(reader.channels());
  // Zeroing the whole block first is what makes the part past the end silent, and it clears the
  // samples of the block before.
  frames.assign(count * channels, 0.0);
  size_t got = 0;
  // A read may return fewer frames than asked for, so only a read of 0 counts as the end.
  while (got < count)
  {
    const size_t n = reader.read(frames.data() + got * channels, count - got);
    if (n == 0)
      break;
    got += n;
  }
  return got;
}

} // namespace

FileRenderer::FileRenderer(PluginHost& pluginHost, const BusLayout& busLayout, int size, int block)
    : host(pluginHost), layout(busLayout), sampleSize(size), blockSize(block)
{
}

RenderReport FileRenderer::run(SoundFileReader& input, SoundFileReader* sidechain,
                               SoundFileWriter& output, const std::vector<ParameterChange>& changes,
                               const std::function<void(uint64_t)>& progress)
{
  harness::Plugin& plugin = host.plugin();
  // Room for every change, since they all go into the first block; never less than 64.
  const auto maxChanges = static_cast<int32>(std::max<size_t>(64, changes.size()));
  harness::Processor processor(plugin, maxChanges, 4);
  const bool use64 = sampleSize == kSample64;
  const double rate = input.sampleRate();
  if (processor.setup(sampleSize, rate, blockSize, kOffline) != kResultOk)
    throw ToolError("the plug-in refused to process " + std::string(use64 ? "64" : "32") +
                    "-bit samples at " + std::to_string(input.sampleRate()) + " Hz in blocks of " +
                    std::to_string(blockSize));
  // This sets the controller's side only. The processor gets the same values through
  // inputChanges() with the first block.
  for (const auto& change : changes)
    plugin.controller()->setParamNormalized(change.id, change.normalized);
  if (processor.start() != kResultOk)
    throw ToolError("the plug-in could not be activated");

  // Unknown for a stream that does not give its length, until it ends.
  std::optional<uint64_t> total = input.frames();
  const int fileChannels = input.channels();
  // More latency than this is a fault of the plug-in, not a reason to run for ever.
  const auto maxLatency = static_cast<uint64_t>(60.0 * rate);
  // A stream of unknown length starts with the largest possible count, so the aligner cannot
  // finish before the real end is found.
  LatencyAligner aligner(static_cast<size_t>(fileChannels),
                         total.value_or(std::numeric_limits<uint64_t>::max()));
  RenderReport report;
  std::vector<double> inFrames, scFrames, outFrames, kept;
  uint64_t produced = 0;
  bool first = true;
  while (!aligner.done())
  {
    if (Interruption::requested())
      throw ToolError("interrupted");
    // The input's frames and as many more as the latency holds back.
    const uint64_t wanted = !total ? uint64_t(blockSize)
                            : *total + aligner.latency() > produced
                                ? *total + aligner.latency() - produced
                                : uint64_t(blockSize);
    // With 1000 input frames, a latency of 100 and 1024 frames produced, 1100 - 1024 = 76 are
    // wanted, so a block of 512 shrinks to 76. The comparison above keeps the unsigned subtraction
    // from wrapping round.
    const auto count = static_cast<size_t>(std::min<uint64_t>(wanted, uint64_t(blockSize)));

    const size_t got = readBlock(input, inFrames, count);
    // Only the frames really read are metered, not the silence that pads the block.
    report.input.add(inFrames.data(), got * static_cast<size_t>(fileChannels));
    // A short read sets the length when it was unknown, or when the file ended before its stated
    // length. Padding blocks after a complete file also read short, but then framesRead() equals
    // the total and nothing changes.
    if (got < count && (!total || input.framesRead() < *total))
    {
      total = input.framesRead();
      aligner.setInputFrames(*total);
    }
    fillBus(processor, 0, layout.mainChannels, inFrames.data(), fileChannels, count, use64);
    if (sidechain)
    {
      // The count read is ignored: a sidechain shorter than the input goes on as silence, and a
      // longer one is cut off with the render.
      readBlock(*sidechain, scFrames, count);
      fillBus(processor, layout.sidechainBus, layout.sidechainChannels, scFrames.data(),
              sidechain->channels(), count, use64);
    }
    if (first)
      for (const auto& change : changes)
        processor.inputChanges().add(change.id, 0, change.normalized);

    if (processor.process(static_cast<int32>(count)) != kResultOk)
      throw ToolError("the plug-in failed to process the block at frame " +
                      std::to_string(produced));
    // Taking the flag also clears it, so a restart is counted once. It is read after process()
    // because the plug-in may raise it during the block.
    const bool restarted = host.handler().takeLatencyChange();
    if (restarted)
      ++report.latencyChanges;
    if (first || restarted)
    {
      const uint64_t latency = plugin.processor()->getLatencySamples();
      // The limit is 60 seconds of samples, 2,880,000 at 48 kHz.
      if (latency > maxLatency)
        throw ToolError("the plug-in reports a latency of " + std::to_string(latency) +
                        " samples, more than a minute");
      aligner.setLatency(latency);
    }
    first = false;

    takeOutput(processor, layout.outputChannels, fileChannels, count, use64, outFrames);
    aligner.push(outFrames.data(), count, kept);
    // kept holds what the aligner released for this block, which can differ from count. Its size
    // is in samples, so 1024 values of a stereo file are 512 frames.
    output.write(kept.data(), kept.size() / static_cast<size_t>(fileChannels));
    report.output.add(kept.data(), kept.size());
    produced += count;
    // produced also counts the extra frames run for the latency, so it is capped at the total.
    progress(total ? std::min(produced, *total) : input.framesRead());
  }
  processor.stop();
  report.latency = aligner.latency();
  report.inputFrames = input.framesRead();
  return report;
}

} // namespace tovrel
