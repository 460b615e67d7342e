/*
 * Sets up one plug-in instance with fixed buffers, then feeds it blocks. The constructor takes the
 * plug-in from initialisation to processing and wires the process data to the buffers once, so
 * later calls fill in only the frame count. Changes queue up until the next block delivers them,
 * and the destructor steps back down in reverse order. Tests should check ready before running a
 * block.
 */
#pragma once

// One Tovrel object driven directly through its VST3 interfaces, without the module: main stereo
// input, stereo sidechain and stereo output in 64-bit buffers, parameter changes per block.

#include "AudioCheck.h"
#include "Harness/HostApplication.h"
#include "Harness/ParameterChanges.h"
#include "IPtr.h"
#include "Tovrel.h"
#include "TovrelProbe.h"

#include <vector>

class ClassRig
{
public:
  explicit ClassRig(int maxBlock = 1024, double sampleRate = 48000.0, bool sidechain = true)
      : plug(Steinberg::IPtr<Tovrel>::adopt(new Tovrel(iplug::InstanceInfo()))), probe(*plug),
        maxFrames(maxBlock), rate(sampleRate)
  {
    using namespace Steinberg::Vst;
    initialized = plug->initialize(host->unknownCast()) == Steinberg::kResultOk;
    plug->activateBus(kAudio, kInput, 0, true);
    plug->activateBus(kAudio, kInput, 1, sidechain);
    plug->activateBus(kAudio, kOutput, 0, true);
    ProcessSetup setup{kRealtime, kSample64, maxBlock, sampleRate};
    // The && chain stops at the first refusal, so activation is not attempted after a failed
    // set-up.
    ready = initialized && plug->setupProcessing(setup) == Steinberg::kResultOk &&
            plug->setActive(true) == Steinberg::kResultOk &&
            plug->setProcessing(true) == Steinberg::kResultOk;

    for (auto& c : in)
      c.assign(static_cast<size_t>(maxBlock), 0.0);
    for (auto& c : out)
      c.assign(static_cast<size_t>(maxBlock), 0.0);
    // These pointers stay valid only while the vectors keep their storage, so nothing may resize
    // them from here on.
    mainPtrs[0] = in[0].data();
    mainPtrs[1] = in[1].data();
    sidePtrs[0] = in[2].data();
    sidePtrs[1] = in[3].data();
    outPtrs[0] = out[0].data();
    outPtrs[1] = out[1].data();
    inBuses[0].numChannels = 2;
    inBuses[0].channelBuffers64 = mainPtrs;
    inBuses[1].numChannels = 2;
    inBuses[1].channelBuffers64 = sidePtrs;
    outBus.numChannels = 2;
    outBus.channelBuffers64 = outPtrs;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample64;
    // Both input buses are passed even when the sidechain bus was left inactive.
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inBuses;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
  }

  ~ClassRig()
  {
    plug->setProcessing(false);
    plug->setActive(false);
    plug->terminate();
  }

  // A change for the next process call; returns the plain value the plug-in will hold.
  double change(Steinberg::Vst::ParamID id, double normalized)
  {
    changes.add(id, 0, normalized);
    return plug->normalizedParamToPlain(id, normalized);
  }

  // audio thread: one block; b.in into the buffers, the outputs back into b.out.
  Steinberg::tresult run(audiocheck::Block& b)
  {
    const int n = b.frames();
    // A block may hold at most maxBlock frames, the length given to these buffers.
    for (int c = 0; c < 4; ++c)
      std::copy(b.in[c].begin(), b.in[c].end(), in[c].begin());
    data.numSamples = n;
    const Steinberg::tresult result = plug->process(data);
    // Without this, the next block would receive the same changes again.
    changes.clear();
    // Only the first n frames belong to this block: with 700 frames in 1024-frame buffers, the
    // last 324 are left out.
    for (int c = 0; c < 2; ++c)
      std::copy(out[c].begin(), out[c].begin() + n, b.out[c].begin());
    return result;
  }

  // Declared before plug, so it is built first and released last.
  Steinberg::IPtr<harness::HostApplication> host =
      Steinberg::IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  Steinberg::IPtr<Tovrel> plug;
  TovrelProbe probe;
  bool initialized = false;
  bool ready = false;
  int maxFrames;
  // Not read by the rig itself; a test that sets up a new rate must update it too.
  double rate;

  harness::ParameterChanges changes;
  std::vector<double> in[4];
  std::vector<double> out[2];
  double* mainPtrs[2] = {};
  double* sidePtrs[2] = {};
  double* outPtrs[2] = {};
  Steinberg::Vst::AudioBusBuffers inBuses[2] = {};
  Steinberg::Vst::AudioBusBuffers outBus = {};
  Steinberg::Vst::ProcessData data = {};
};
