#pragma once

#include <atomic>

#include "IAudioProcessor.h"
#include "IPlugProcessor.h"
#include "SingleComponentEffect.h"

namespace iplug
{

class IPlugAPIBase;

// The VST3 audio-processor half of the framework: the buses and their negotiation against the
// channel layout list, the processing set-up, the parameter changes of a block and the filling
// of the channel slots from the host's buffers. The component's bus lists are those of the
// SingleComponentEffect passed in.
class IPlugVST3ProcessorBase : public IPlugProcessor
{
public:
  // Main thread. plug receives the parameter changes; it must outlive this object.
  IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug);
  ~IPlugVST3ProcessorBase() override;

  // Main thread, at initialise. Creates the initial buses: the input buses of the last
  // configuration with the most input buses, the output buses of the last one with the most
  // output buses.
  void Initialize(Steinberg::Vst::SingleComponentEffect& effect);

  // Main thread, not while processing. The host's proposal: always accepted (and nothing
  // changes) in Ardour and Mixbus; otherwise every slot is marked not connected and the
  // proposal is accepted only when its bus counts and each bus's channel count (speaker bits
  // set) match an entry of the channel layout list, whose buses then replace all audio buses.
  bool SetBusArrangements(Steinberg::Vst::SingleComponentEffect& effect,
                          Steinberg::Vst::SpeakerArrangement* pInputs, Steinberg::int32 numIns,
                          Steinberg::Vst::SpeakerArrangement* pOutputs, Steinberg::int32 numOuts);

  // Any thread. The speaker arrangement of a bus of a configuration, from its channel count:
  // 1 mono, 2 left-right, n the n lowest speaker bits; empty for none or any count.
  static Steinberg::Vst::SpeakerArrangement
  GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute direction, int busIdx,
                                  const IOConfig* pConfig);

  // Main thread, while inactive. Accepts 32- and 64-bit samples only: stores the set-up, the
  // sample rate and the block size (scratch buffers resized and zeroed), then OnReset.
  bool SetupProcessing(const Steinberg::Vst::ProcessSetup& setup,
                       Steinberg::Vst::ProcessSetup& storedSetup);
  // Main thread or audio thread: processing switched off runs OnReset.
  bool SetProcessing(bool state);
  // Any thread.
  static bool CanProcessSampleSize(Steinberg::int32 symbolicSampleSize);

  // Audio thread. For each changed parameter only its last point counts: identifiers of the
  // plug-in's parameters set the parameter (shape, step, range) and run OnParamChange(idx,
  // kHost, offset); the host bypass identifier sets the host-bypass flag (on above 0.5);
  // anything else is ignored.
  void ProcessParameterChanges(Steinberg::Vst::IParameterChanges* pChanges);

  // Audio thread. Fills the channel slots from the host's buffers and runs ProcessBuffers, or
  // PassThroughBuffers while the host bypasses the plug-in. Whatever the process data lacks
  // reads as zeros and whatever it has beyond the slots is ignored; a block of no frames
  // touches no host buffer.
  void ProcessAudio(Steinberg::Vst::ProcessData& data,
                    Steinberg::Vst::SingleComponentEffect& effect);

  // Any thread. The host's own bypass, as the last process call set it.
  bool GetHostBypass() const { return mHostBypass.load(std::memory_order_relaxed); }

private:
  void CreateBuses(Steinberg::Vst::SingleComponentEffect& effect, ERoute direction, int configIdx);
  template <class SampleType>
  void AttachInputs(Steinberg::Vst::ProcessData& data,
                    Steinberg::Vst::SingleComponentEffect& effect, int nFrames);
  template <class SampleType>
  void AttachOutputs(Steinberg::Vst::ProcessData& data,
                     Steinberg::Vst::SingleComponentEffect& effect, int nFrames);
  template <class SampleType>
  void ProcessAudioOfSize(Steinberg::Vst::ProcessData& data,
                          Steinberg::Vst::SingleComponentEffect& effect);

  IPlugAPIBase& mPlug;
  const int mSidechainFirstSlot; // the slot where input bus 1 starts
  std::atomic<bool> mHostBypass{false};
  bool mSidechainWasActive = false; // audio thread
};

} // namespace iplug
