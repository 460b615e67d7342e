/*
 * Runs audio blocks through a Plugin that it refers to but does not own, so the Plugin must
 * outlive it. setup agrees the format with the plug-in, then sizes the sample storage and points
 * one ProcessData at it; start, process and stop work on that same structure. Callers write input
 * samples and changes between blocks through channel32, channel64 and inputChanges, and read the
 * results the same way from the output side.
 */
#include "Harness/Processor.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

Processor::Processor(Plugin& target, int32 maxParameters, int32 maxPoints)
    : plugin(target), inChanges(maxParameters, maxPoints), outChanges(maxParameters, maxPoints)
{
}

Processor::~Processor()
{
  // Stops here while the Plugin still exists; its own teardown then finds processing and activity
  // already off.
  if (started)
    stop();
}

tresult Processor::setup(int32 symbolicSampleSize, SampleRate rate, int32 maxSamplesPerBlock,
                         int32 processMode)
{
  if (maxSamplesPerBlock < 0)
    return kInvalidArgument;
  ProcessSetup wanted{processMode, symbolicSampleSize, maxSamplesPerBlock, rate};
  const tresult result = plugin.processor()->setupProcessing(wanted);
  if (result != kResultOk)
    return result;
  // Stored before the allocate calls, which take the block length and sample size from setupData.
  setupData = wanted;
  allocate(kInput, inputs, inputBuffers);
  allocate(kOutput, outputs, outputBuffers);

  // Rebuilt on each setup because allocate may have moved the arrays these pointers refer to.
  processData = ProcessData();
  processData.processMode = processMode;
  processData.symbolicSampleSize = symbolicSampleSize;
  processData.numInputs = static_cast<int32>(inputBuffers.size());
  processData.numOutputs = static_cast<int32>(outputBuffers.size());
  processData.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
  processData.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
  processData.inputParameterChanges = &inChanges;
  processData.outputParameterChanges = &outChanges;
  return kResultOk;
}

void Processor::allocate(BusDirection dir, std::vector<Bus>& buses,
                         std::vector<AudioBusBuffers>& buffers)
{
  const auto frames = static_cast<size_t>(setupData.maxSamplesPerBlock);
  const bool use64 = setupData.symbolicSampleSize == kSample64;
  const int32 count = plugin.component()->getBusCount(kAudio, dir);
  // Sized in full before the loop: the buffers keep pointers into each Bus, so the buses must not
  // move afterwards.
  buses.assign(static_cast<size_t>(count), Bus());
  buffers.assign(static_cast<size_t>(count), AudioBusBuffers());
  for (int32 b = 0; b < count; ++b)
  {
    Bus& bus = buses[static_cast<size_t>(b)];
    SpeakerArrangement arrangement = 0;
    BusInfo info;
    // The current arrangement wins over the bus description; if neither call succeeds, the bus
    // keeps 0 channels.
    if (plugin.processor()->getBusArrangement(dir, b, arrangement) == kResultOk)
      bus.channels = SpeakerArr::getChannelCount(arrangement);
    else if (plugin.component()->getBusInfo(kAudio, dir, b, info) == kResultOk)
      bus.channels = info.channelCount;
    const auto channels = static_cast<size_t>(bus.channels);
    if (use64)
      bus.samples64.assign(channels * frames, 0.0);
    else
      bus.samples32.assign(channels * frames, 0.0f);
    // Both pointer lists get an entry per channel, and those of the unused sample size stay null,
    // which is what channel32 or channel64 then returns.
    bus.pointers32.assign(channels, nullptr);
    bus.pointers64.assign(channels, nullptr);
    for (size_t c = 0; c < channels; ++c)
    {
      // One block holds the channels end to end: with 2 channels of 512 frames it has 1024
      // samples, and channel 1 starts at sample 512.
      if (use64)
        bus.pointers64[c] = bus.samples64.data() + c * frames;
      else
        bus.pointers32[c] = bus.samples32.data() + c * frames;
    }
    AudioBusBuffers& buffer = buffers[static_cast<size_t>(b)];
    buffer.numChannels = bus.channels;
    if (use64)
      buffer.channelBuffers64 = bus.pointers64.data();
    else
      buffer.channelBuffers32 = bus.pointers32.data();
  }
}

tresult Processor::start()
{
  tresult result = plugin.setActive(true);
  // A refused activation leaves started false, so the destructor will not call stop.
  if (result != kResultOk)
    return result;
  plugin.setProcessing(true);
  started = true;
  return kResultOk;
}

void Processor::stop()
{
  plugin.setProcessing(false);
  plugin.setActive(false);
  started = false;
}

tresult Processor::process(int32 numSamples)
{
  // The buffers hold maxSamplesPerBlock frames per channel, so a longer block would run past them.
  if (numSamples < 0 || numSamples > setupData.maxSamplesPerBlock)
    return kInvalidArgument;
  processData.numSamples = numSamples;
  // The plug-in may have set these flags in the last block; zero marks no channel as silent.
  for (auto& buffer : inputBuffers)
    buffer.silenceFlags = 0;
  for (auto& buffer : outputBuffers)
    buffer.silenceFlags = 0;
  outChanges.clear();
  const tresult result = plugin.processor()->process(processData);
  // Cleared even when process fails, so the changes are not sent again with the next block.
  inChanges.clear();
  return result;
}

int32 Processor::busCount(BusDirection dir) const
{
  return static_cast<int32>(dir == kInput ? inputs.size() : outputs.size());
}

int32 Processor::channelCount(BusDirection dir, int32 bus) const
{
  const Bus* found = findBus(dir, bus);
  return found ? found->channels : 0;
}

Processor::Bus* Processor::findBus(BusDirection dir, int32 bus)
{
  auto& buses = dir == kInput ? inputs : outputs;
  if (bus < 0 || bus >= static_cast<int32>(buses.size()))
    return nullptr;
  return &buses[static_cast<size_t>(bus)];
}

const Processor::Bus* Processor::findBus(BusDirection dir, int32 bus) const
{
  return const_cast<Processor*>(this)->findBus(dir, bus);
}

Sample32* Processor::channel32(BusDirection dir, int32 bus, int32 channel)
{
  Bus* found = findBus(dir, bus);
  if (!found || channel < 0 || channel >= found->channels)
    return nullptr;
  return found->pointers32[static_cast<size_t>(channel)];
}

Sample64* Processor::channel64(BusDirection dir, int32 bus, int32 channel)
{
  Bus* found = findBus(dir, bus);
  if (!found || channel < 0 || channel >= found->channels)
    return nullptr;
  return found->pointers64[static_cast<size_t>(channel)];
}

} // namespace harness
