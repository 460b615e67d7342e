#pragma once

// Processing as a host runs it: set-up, buffers for every audio bus of the component, parameter
// changes in and out, and the block call. Everything is allocated by setup, so that process
// allocates nothing.

#include "Harness/ParameterChanges.h"
#include "Harness/Plugin.h"
#include "IAudioProcessor.h"

#include <vector>

namespace harness
{

class Processor
{
public:
  explicit Processor(Plugin& plugin, Steinberg::int32 maxParameters = 64,
                     Steinberg::int32 maxPoints = 64);
  ~Processor();

  // main thread: setupProcessing with these values, then zeroed buffers for every audio bus
  // of the component, as many channels as its arrangement has now. On failure the buffers
  // are left as they were.
  Steinberg::tresult setup(Steinberg::int32 symbolicSampleSize, Steinberg::Vst::SampleRate rate,
                           Steinberg::int32 maxSamplesPerBlock,
                           Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
  // main thread: setActive(true), then setProcessing(true).
  Steinberg::tresult start();
  // main thread: setProcessing(false), then setActive(false).
  void stop();

  // audio thread: one block of numSamples (0 to the set-up maximum). The output changes are
  // cleared before the call, the input changes after it (they have been delivered).
  Steinberg::tresult process(Steinberg::int32 numSamples);

  // any thread, between blocks
  Steinberg::int32 busCount(Steinberg::Vst::BusDirection dir) const;
  Steinberg::int32 channelCount(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus) const;
  // The channel's samples in the set-up sample size; null for the other size or out of range.
  Steinberg::Vst::Sample32* channel32(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus,
                                      Steinberg::int32 channel);
  Steinberg::Vst::Sample64* channel64(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus,
                                      Steinberg::int32 channel);
  ParameterChanges& inputChanges() { return inChanges; }
  ParameterChanges& outputChanges() { return outChanges; }
  Steinberg::Vst::ProcessData& data() { return processData; }
  const Steinberg::Vst::ProcessSetup& processSetup() const { return setupData; }

private:
  struct Bus
  {
    Steinberg::int32 channels = 0;
    std::vector<Steinberg::Vst::Sample32> samples32;
    std::vector<Steinberg::Vst::Sample64> samples64;
    std::vector<Steinberg::Vst::Sample32*> pointers32;
    std::vector<Steinberg::Vst::Sample64*> pointers64;
  };
  void allocate(Steinberg::Vst::BusDirection dir, std::vector<Bus>& buses,
                std::vector<Steinberg::Vst::AudioBusBuffers>& buffers);
  Bus* findBus(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus);
  const Bus* findBus(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus) const;

  Plugin& plugin;
  Steinberg::Vst::ProcessSetup setupData{};
  std::vector<Bus> inputs;
  std::vector<Bus> outputs;
  std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
  std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
  ParameterChanges inChanges;
  ParameterChanges outChanges;
  Steinberg::Vst::ProcessData processData{};
  bool started = false;
};

} // namespace harness
