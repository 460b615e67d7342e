#pragma once

// A small real plug-in for the end-to-end tests: a stereo (or mono) gain of 0 to 2 with one
// parameter, whose title it reads from its bundle's resources.

#include "FUID.h"
#include "SingleComponentEffect.h"

#include <atomic>

class TestGain : public Steinberg::Vst::SingleComponentEffect
{
public:
  static constexpr Steinberg::Vst::ParamID kGainId = 0;
  static constexpr Steinberg::FUID cid{0x54475631, 0x7E0A4C11, 0x9B3D5A60, 0x0C1E2F47};

  // main thread: the factory's creation function.
  static Steinberg::FUnknown* create(void* context);

  // main thread
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
  // main thread: one input and one output bus of the same arrangement, mono or stereo.
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                        Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs,
                                        Steinberg::int32 numOuts) override;
  // main thread: 32- and 64-bit samples.
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  // audio thread: the last gain change of the block applies to the whole block.
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
  // main thread: the state is the normalized gain as 8 bytes.
  Steinberg::tresult setState(Steinberg::IBStream* state) override;
  Steinberg::tresult getState(Steinberg::IBStream* state) override;

private:
  std::atomic<double> gainNormalized{0.5};
};
