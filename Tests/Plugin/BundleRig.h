#pragma once

// The built Tovrel bundle loaded through the harness and set up for processing, as a host does:
// created, initialised with a host context, given a recording component handler, buses
// arranged and activated, processing set up and started.

#include "AudioCheck.h"
#include "Harness/ComponentHandler.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IPtr.h"
#include "RunLoopHost.h"

#include <memory>
#include <string>
#include <vector>

namespace rig
{

inline const std::string kBundlePath = TOVREL_BUNDLE;

// The class identifier, byte by byte: two fixed words, then "Qmre" and "Tvr1".
inline const Steinberg::TUID kClassId = {static_cast<char>(0xF2),
                                         static_cast<char>(0xAE),
                                         static_cast<char>(0xE7),
                                         0x0D,
                                         0x00,
                                         static_cast<char>(0xDE),
                                         0x4F,
                                         0x4E,
                                         'Q',
                                         'm',
                                         'r',
                                         'e',
                                         'T',
                                         'v',
                                         'r',
                                         '1'};

// Host parameter identifiers.
enum : Steinberg::Vst::ParamID
{
  kThreshold = 0,
  kAttack = 1,
  kRelease = 2,
  kRatio = 3,
  kMix = 4,
  kOutput = 5,
  kMeter = 6,
  kSidechain = 7,
  kBypass = 8,
  kOversampling = 9,
  kHostBypass = 65536
};

struct Options
{
  Steinberg::int32 sampleSize = Steinberg::Vst::kSample64;
  double sampleRate = 48000.0;
  Steinberg::int32 maxBlock = 1024;
  bool runLoop = true;    // the host context offers IRunLoop
  bool sidechain = false; // the sidechain bus is active
  // Speaker arrangements proposed to setBusArrangements; empty keeps the initial buses.
  std::vector<Steinberg::Vst::SpeakerArrangement> inputs;
  std::vector<Steinberg::Vst::SpeakerArrangement> outputs;
};

class BundleRig
{
public:
  explicit BundleRig(const Options& o = Options()) : options(o) { ok = build(); }
  ~BundleRig()
  {
    processor.reset(); // stops processing while the plug-in is still there
    plugin.reset();
  }

  bool ok = false;
  std::string error;

  Options options;
  Steinberg::IPtr<RunLoopHost> runLoopHost;
  Steinberg::IPtr<harness::HostApplication> plainHost;
  Steinberg::IPtr<harness::ComponentHandler> handler;
  std::shared_ptr<harness::Module> module;
  std::unique_ptr<harness::Plugin> plugin;
  std::unique_ptr<harness::Processor> processor;

  Steinberg::Vst::IEditController* controller() const { return plugin->controller(); }
  Steinberg::Vst::IAudioProcessor* audio() const { return plugin->processor(); }

  // A change for the next block at `offset`; returns the plain value the plug-in will hold.
  double change(Steinberg::Vst::ParamID id, double normalized, Steinberg::int32 offset = 0)
  {
    processor->inputChanges().add(id, offset, normalized);
    return controller()->normalizedParamToPlain(id, normalized);
  }

  // Copies the block's channels in (as many as the host's buses have), processes, and copies
  // the output channels back into b.out (missing ones stay zero).
  Steinberg::tresult run(audiocheck::Block& b)
  {
    const int n = b.frames();
    const Steinberg::int32 mainChannels = processor->channelCount(Steinberg::Vst::kInput, 0);
    const Steinberg::int32 sideChannels = processor->channelCount(Steinberg::Vst::kInput, 1);
    for (Steinberg::int32 c = 0; c < mainChannels && c < 2; ++c)
      write(0, c, b.in[c]);
    for (Steinberg::int32 c = 0; c < sideChannels && c < 2; ++c)
      write(1, c, b.in[2 + c]);
    const Steinberg::tresult result = processor->process(n);
    const Steinberg::int32 outChannels = processor->channelCount(Steinberg::Vst::kOutput, 0);
    for (Steinberg::int32 c = 0; c < outChannels && c < 2; ++c)
      read(c, b.out[c]);
    return result;
  }

  void write(Steinberg::int32 bus, Steinberg::int32 channel, const std::vector<double>& x)
  {
    if (options.sampleSize == Steinberg::Vst::kSample64)
    {
      double* dst = processor->channel64(Steinberg::Vst::kInput, bus, channel);
      for (size_t i = 0; i < x.size(); ++i)
        dst[i] = x[i];
    }
    else
    {
      float* dst = processor->channel32(Steinberg::Vst::kInput, bus, channel);
      for (size_t i = 0; i < x.size(); ++i)
        dst[i] = static_cast<float>(x[i]);
    }
  }

  void read(Steinberg::int32 channel, std::vector<double>& y)
  {
    if (options.sampleSize == Steinberg::Vst::kSample64)
    {
      const double* src = processor->channel64(Steinberg::Vst::kOutput, 0, channel);
      for (size_t i = 0; i < y.size(); ++i)
        y[i] = src[i];
    }
    else
    {
      const float* src = processor->channel32(Steinberg::Vst::kOutput, 0, channel);
      for (size_t i = 0; i < y.size(); ++i)
        y[i] = src[i];
    }
  }

  // The flags of every restartComponent the plug-in has sent so far.
  std::vector<Steinberg::int32> restarts() const
  {
    std::vector<Steinberg::int32> flags;
    for (const harness::HandlerCall& call : handler->calls())
      if (call.kind == harness::HandlerCall::Kind::RestartComponent)
        flags.push_back(call.flags);
    return flags;
  }

  // main thread: one turn of the host's run loop (nothing without one).
  void runLoopTurn()
  {
    if (runLoopHost)
      runLoopHost->runTimers();
  }

  Steinberg::uint32 latency() const { return audio()->getLatencySamples(); }

private:
  bool build()
  {
    module = harness::Module::load(kBundlePath, &error);
    if (!module)
      return false;
    Steinberg::FUnknown* context = nullptr;
    if (options.runLoop)
    {
      runLoopHost = Steinberg::IPtr<RunLoopHost>::adopt(new RunLoopHost());
      context = runLoopHost->unknownCast();
    }
    else
    {
      plainHost = Steinberg::IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
      context = plainHost->unknownCast();
    }
    plugin = harness::Plugin::create(module, kClassId, context, &error);
    if (!plugin)
      return false;
    handler = Steinberg::IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
    if (plugin->setComponentHandler(handler.get()) != Steinberg::kResultOk)
      return fail("setComponentHandler refused");
    if (!options.inputs.empty() || !options.outputs.empty())
    {
      if (audio()->setBusArrangements(
              options.inputs.data(), static_cast<Steinberg::int32>(options.inputs.size()),
              options.outputs.data(),
              static_cast<Steinberg::int32>(options.outputs.size())) != Steinberg::kResultOk)
        return fail("bus arrangement refused");
    }
    Steinberg::Vst::IComponent* component = plugin->component();
    component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
    if (options.sidechain)
      component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 1, true);
    component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
    processor = std::make_unique<harness::Processor>(*plugin);
    if (processor->setup(options.sampleSize, options.sampleRate, options.maxBlock) !=
        Steinberg::kResultOk)
      return fail("setupProcessing refused");
    if (processor->start() != Steinberg::kResultOk)
      return fail("setActive refused");
    return true;
  }

  bool fail(const char* why)
  {
    error = why;
    return false;
  }
};

} // namespace rig
