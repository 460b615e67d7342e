#pragma once

// The audio processor: bus arrangements, processing set-up and the block call.

#include "IEventList.h"
#include "IParameterChanges.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg::Vst
{

struct ProcessSetup
{
  int32 processMode{};
  int32 symbolicSampleSize{};
  int32 maxSamplesPerBlock{};
  SampleRate sampleRate{};
};

struct AudioBusBuffers
{
  int32 numChannels{};
  uint64 silenceFlags{};
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };

  AudioBusBuffers() : channelBuffers32(nullptr) {}
};

// The host's transport and timing record. Tovrel only passes it through, so its fields stay
// opaque; only its size and alignment matter.
struct alignas(8) ProcessContext
{
  uint8 opaque[112]{};
};

struct ProcessData
{
  int32 processMode{};
  int32 symbolicSampleSize{};
  int32 numSamples{};
  int32 numInputs{};
  int32 numOutputs{};
  AudioBusBuffers* inputs{};
  AudioBusBuffers* outputs{};
  IParameterChanges* inputParameterChanges{};
  IParameterChanges* outputParameterChanges{};
  IEventList* inputEvents{};
  IEventList* outputEvents{};
  ProcessContext* processContext{};
};

class IAudioProcessor : public FUnknown
{
public:
  // main thread, not while processing: kResultFalse refuses the proposal.
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                     SpeakerArrangement* outputs, int32 numOuts) = 0;
  // main thread
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  // main thread: kResultTrue when blocks of that sample size can be processed.
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  // main thread
  virtual uint32 getLatencySamples() = 0;
  // main thread, while inactive
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  // main thread or audio thread: brackets the process calls; no allocation, no heavy locks.
  virtual tresult setProcessing(TBool state) = 0;
  // audio thread
  virtual tresult process(ProcessData& data) = 0;
  // main thread
  virtual uint32 getTailSamples() = 0;

  static constexpr TUID iid = INLINE_UID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

class IProcessContextRequirements : public FUnknown
{
public:
  // main thread: which ProcessContext fields the plug-in needs.
  virtual uint32 getProcessContextRequirements() = 0;

  static constexpr TUID iid = INLINE_UID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == 16);
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, processContext) == 72);

} // namespace Steinberg::Vst
