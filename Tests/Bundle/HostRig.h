#pragma once

// One instance of the built bundle, driven step by step as a host drives it: created and
// initialised in a host of a given name, then buses proposed and switched, processing set up and
// blocks run, state saved and loaded, each when the test says. The module is loaded once for the
// whole program, so that many instances stay cheap (also under valgrind).

#include "BundleRig.h"
#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"
#include "IBStream.h"
#include "IPtr.h"
#include "MemoryStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bundle
{

using Bytes = std::vector<Steinberg::uint8>;

// main thread
inline std::shared_ptr<harness::Module> SharedModule()
{
  static const std::shared_ptr<harness::Module> module = harness::Module::load(rig::kBundlePath);
  return module;
}

class HostRig
{
public:
  explicit HostRig(std::u16string hostName = u"Tovrel Harness")
  {
    host = Steinberg::IPtr<harness::HostApplication>::adopt(
        new harness::HostApplication(std::move(hostName)));
    if (!SharedModule())
    {
      error = "the bundle did not load from " + rig::kBundlePath;
      return;
    }
    plugin = harness::Plugin::create(SharedModule(), rig::kClassId, host->unknownCast(), &error);
    ok = plugin != nullptr;
  }
  ~HostRig()
  {
    processor.reset(); // stops processing while the plug-in is still there
    plugin.reset();
  }
  HostRig(const HostRig&) = delete;
  HostRig& operator=(const HostRig&) = delete;

  bool ok = false;
  std::string error;
  Steinberg::IPtr<harness::HostApplication> host;
  std::unique_ptr<harness::Plugin> plugin;
  std::unique_ptr<harness::Processor> processor;
  Steinberg::int32 sampleSize = Steinberg::Vst::kSample64;
  double sampleRate = 48000.0;

  Steinberg::Vst::IComponent* component() const { return plugin->component(); }
  Steinberg::Vst::IAudioProcessor* audio() const { return plugin->processor(); }
  Steinberg::Vst::IEditController* controller() const { return plugin->controller(); }

  // main thread
  Steinberg::tresult propose(std::vector<Steinberg::Vst::SpeakerArrangement> ins,
                             std::vector<Steinberg::Vst::SpeakerArrangement> outs)
  {
    return audio()->setBusArrangements(ins.data(), static_cast<Steinberg::int32>(ins.size()),
                                       outs.data(), static_cast<Steinberg::int32>(outs.size()));
  }
  // main thread (or between blocks, as hosts switch a sidechain)
  void activate(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus, bool state)
  {
    component()->activateBus(Steinberg::Vst::kAudio, dir, bus, state);
  }
  void activateAll()
  {
    plugin->activateAudioBuses(Steinberg::Vst::kInput, true);
    plugin->activateAudioBuses(Steinberg::Vst::kOutput, true);
  }

  // main thread: processing set up for the buses as they are now, then started.
  bool start(Steinberg::int32 size = Steinberg::Vst::kSample64, Steinberg::int32 maxBlock = 1024)
  {
    sampleSize = size;
    processor = std::make_unique<harness::Processor>(*plugin);
    return processor->setup(size, sampleRate, maxBlock) == Steinberg::kResultOk &&
           processor->start() == Steinberg::kResultOk;
  }

  // A change for the next block; returns the plain value the plug-in will hold.
  double change(Steinberg::Vst::ParamID id, double normalized)
  {
    processor->inputChanges().add(id, 0, normalized);
    return controller()->normalizedParamToPlain(id, normalized);
  }

  // Host buffers of bus `bus`, channel `channel`, in the set-up sample size.
  void write(Steinberg::Vst::BusDirection dir, Steinberg::int32 bus, Steinberg::int32 channel,
             const std::vector<double>& x)
  {
    if (sampleSize == Steinberg::Vst::kSample64)
    {
      double* dst = processor->channel64(dir, bus, channel);
      for (size_t i = 0; i < x.size(); ++i)
        dst[i] = x[i];
    }
    else
    {
      float* dst = processor->channel32(dir, bus, channel);
      for (size_t i = 0; i < x.size(); ++i)
        dst[i] = static_cast<float>(x[i]);
    }
  }
  std::vector<double> readOutput(Steinberg::int32 channel, int frames)
  {
    std::vector<double> y(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      y[static_cast<size_t>(i)] =
          sampleSize == Steinberg::Vst::kSample64
              ? processor->channel64(Steinberg::Vst::kOutput, 0, channel)[i]
              : processor->channel32(Steinberg::Vst::kOutput, 0, channel)[i];
    return y;
  }
  // Every channel of the host's output buses set to `value`, to see what a block writes.
  void fillOutputs(double value)
  {
    for (Steinberg::int32 b = 0; b < processor->busCount(Steinberg::Vst::kOutput); ++b)
      for (Steinberg::int32 c = 0; c < processor->channelCount(Steinberg::Vst::kOutput, b); ++c)
        write(Steinberg::Vst::kOutput, b, c,
              std::vector<double>(static_cast<size_t>(processor->processSetup().maxSamplesPerBlock),
                                  value));
  }

  // Copies b.in into as many host channels as the buses have (main to in[0..1], sidechain to
  // in[2..3]), processes, and copies the host's output channels into b.out (missing ones stay
  // as they are).
  Steinberg::tresult run(audiocheck::Block& b)
  {
    const int n = b.frames();
    for (Steinberg::int32 bus = 0; bus < processor->busCount(Steinberg::Vst::kInput) && bus < 2;
         ++bus)
      for (Steinberg::int32 c = 0;
           c < processor->channelCount(Steinberg::Vst::kInput, bus) && c < 2; ++c)
        write(Steinberg::Vst::kInput, bus, c, b.in[2 * bus + c]);
    const Steinberg::tresult result = processor->process(n);
    for (Steinberg::int32 c = 0; c < processor->channelCount(Steinberg::Vst::kOutput, 0) && c < 2;
         ++c)
      b.out[c] = readOutput(c, n);
    return result;
  }

  // main thread: the component's state as the host would keep it.
  Bytes save()
  {
    Steinberg::tresult result = Steinberg::kResultFalse;
    auto stream = plugin->saveState(&result);
    return stream && result == Steinberg::kResultOk ? stream->bytes() : Bytes();
  }
  // main thread
  Steinberg::tresult load(const Bytes& bytes)
  {
    auto stream = Steinberg::IPtr<Steinberg::MemoryStream>::adopt(
        new Steinberg::MemoryStream(bytes.data(), static_cast<Steinberg::int64>(bytes.size())));
    return component()->setState(stream.get());
  }
};

} // namespace bundle
