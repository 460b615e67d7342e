#pragma once

// One Tovrel object driven through its VST3 interfaces as a host drives it, without the module:
// layouts negotiated between activations, buffers for every bus in the set-up's sample size,
// parameter changes per block. Everything that process() touches is allocated by configure() on
// the main thread, so process() itself allocates nothing and takes no lock.

#include "FObject.h"
#include "Harness/HostApplication.h"
#include "Harness/ParameterChanges.h"
#include "IAudioProcessor.h"
#include "IComponentHandler.h"
#include "IPtr.h"
#include "Tovrel.h"

#include <atomic>
#include <string>
#include <vector>

namespace reliability
{

// A component handler that only counts, with atomics: the plug-in may call restartComponent on
// the audio thread, and a handler that locked there would spoil the real-time proof.
class CountingHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID) override { return count(edits); }
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
  {
    return count(edits);
  }
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID) override { return count(edits); }
  Steinberg::tresult restartComponent(Steinberg::int32 flags) override
  {
    lastRestartFlags.store(flags, std::memory_order_relaxed);
    return count(restarts);
  }
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (obj && iid &&
        Steinberg::answerInterfaces<Steinberg::Vst::IComponentHandler>(this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  std::atomic<long> edits{0};
  std::atomic<long> restarts{0};
  std::atomic<Steinberg::int32> lastRestartFlags{0};

private:
  static Steinberg::tresult count(std::atomic<long>& counter)
  {
    counter.fetch_add(1, std::memory_order_relaxed);
    return Steinberg::kResultOk;
  }
};

struct Layout
{
  std::vector<Steinberg::Vst::SpeakerArrangement> inputs;
  std::vector<Steinberg::Vst::SpeakerArrangement> outputs;
};

// The eight layouts of the channel layout list, in list order.
inline std::vector<Layout> acceptedLayouts()
{
  using namespace Steinberg::Vst::SpeakerArr;
  return {{{kMono}, {kMono}},          {{kMono, kMono}, {kMono}},
          {{kMono, kStereo}, {kMono}}, {{kMono, kStereo}, {kStereo}},
          {{kStereo, kMono}, {kMono}}, {{kStereo, kMono}, {kStereo}},
          {{kStereo}, {kStereo}},      {{kStereo, kStereo}, {kStereo}}};
}

class DirectPlug
{
public:
  explicit DirectPlug(std::u16string hostName = u"Tovrel Reliability", bool withHandler = true)
      : host(Steinberg::IPtr<harness::HostApplication>::adopt(
            new harness::HostApplication(std::move(hostName)))),
        handler(Steinberg::IPtr<CountingHandler>::adopt(new CountingHandler())),
        plug(Steinberg::IPtr<Tovrel>::adopt(new Tovrel(iplug::InstanceInfo())))
  {
    initialized = plug->initialize(host->unknownCast()) == Steinberg::kResultOk;
    if (withHandler)
      plug->setComponentHandler(handler.get());
  }

  ~DirectPlug()
  {
    stop();
    plug->setComponentHandler(nullptr);
    plug->terminate();
  }

  DirectPlug(const DirectPlug&) = delete;
  DirectPlug& operator=(const DirectPlug&) = delete;

  // main thread: processing off, inactive.
  void stop()
  {
    if (processing)
      plug->setProcessing(false);
    if (active)
      plug->setActive(false);
    processing = active = false;
  }

  // main thread: as a host reconfigures: inactive, the layout proposed (none: the buses stay),
  // every bus switched on (the sidechain as asked), processing set up, buffers for every bus in
  // that sample size, active and processing. False when the plug-in refused a step.
  bool configure(const Layout* layout, Steinberg::int32 sampleSize, double rate,
                 Steinberg::int32 maxBlock, bool sidechainOn = true)
  {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    stop();
    if (layout)
    {
      std::vector<SpeakerArrangement> ins = layout->inputs, outs = layout->outputs;
      if (plug->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                   static_cast<int32>(outs.size())) != kResultOk)
        return false;
    }
    const int32 nIn = plug->getBusCount(kAudio, kInput);
    const int32 nOut = plug->getBusCount(kAudio, kOutput);
    for (int32 b = 0; b < nIn; ++b)
      plug->activateBus(kAudio, kInput, b, b == 0 || sidechainOn);
    for (int32 b = 0; b < nOut; ++b)
      plug->activateBus(kAudio, kOutput, b, true);
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, rate};
    if (plug->setupProcessing(setup) != kResultOk)
      return false;
    use64 = sampleSize == kSample64;
    frames = maxBlock;
    allocate(kInput, nIn, inBuses, inBuffers);
    allocate(kOutput, nOut, outBuses, outBuffers);
    data = ProcessData();
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numInputs = nIn;
    data.numOutputs = nOut;
    data.inputs = inBuffers.empty() ? nullptr : inBuffers.data();
    data.outputs = outBuffers.empty() ? nullptr : outBuffers.data();
    data.inputParameterChanges = &changes;
    if (plug->setActive(true) != kResultOk)
      return false;
    active = true;
    processing = plug->setProcessing(true) == kResultOk;
    return processing;
  }

  // audio thread: one block of n frames (at most the set-up's maximum); the changes added since
  // the last block go with it and are dropped afterwards.
  Steinberg::tresult process(Steinberg::int32 n)
  {
    data.numSamples = n;
    const Steinberg::tresult result = plug->process(data);
    changes.clear();
    return result;
  }

  // any thread, between blocks. Buses and channels as allocated by configure().
  int inputBuses() const { return static_cast<int>(inBuses.size()); }
  int outputBuses() const { return static_cast<int>(outBuses.size()); }
  int inputChannels(int bus) const { return inBuses[static_cast<size_t>(bus)].channels; }
  int outputChannels(int bus) const { return outBuses[static_cast<size_t>(bus)].channels; }
  // Writes a sample in the set-up's size (a 32-bit host rounds it to float).
  void setInput(int bus, int channel, int i, double v)
  {
    Bus& b = inBuses[static_cast<size_t>(bus)];
    if (use64)
      b.samples64[static_cast<size_t>(channel)][static_cast<size_t>(i)] = v;
    else
      b.samples32[static_cast<size_t>(channel)][static_cast<size_t>(i)] = static_cast<float>(v);
  }
  double input(int bus, int channel, int i) const { return sample(inBuses, bus, channel, i); }
  double output(int bus, int channel, int i) const { return sample(outBuses, bus, channel, i); }

  Steinberg::IPtr<harness::HostApplication> host;
  Steinberg::IPtr<CountingHandler> handler;
  Steinberg::IPtr<Tovrel> plug;
  harness::ParameterChanges changes{64, 64};
  bool initialized = false;
  bool use64 = true;
  Steinberg::int32 frames = 0;

private:
  struct Bus
  {
    int channels = 0;
    std::vector<std::vector<double>> samples64;
    std::vector<std::vector<float>> samples32;
    std::vector<double*> pointers64;
    std::vector<float*> pointers32;
  };

  void allocate(Steinberg::Vst::BusDirection dir, Steinberg::int32 count, std::vector<Bus>& buses,
                std::vector<Steinberg::Vst::AudioBusBuffers>& buffers)
  {
    buses.assign(static_cast<size_t>(count), Bus());
    buffers.assign(static_cast<size_t>(count), Steinberg::Vst::AudioBusBuffers());
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
      Bus& b = buses[static_cast<size_t>(i)];
      Steinberg::Vst::SpeakerArrangement arrangement = 0;
      plug->getBusArrangement(dir, i, arrangement);
      b.channels = Steinberg::Vst::SpeakerArr::getChannelCount(arrangement);
      const auto n = static_cast<size_t>(b.channels);
      b.samples64.assign(n, std::vector<double>(static_cast<size_t>(frames), 0.0));
      b.samples32.assign(n, std::vector<float>(static_cast<size_t>(frames), 0.0f));
      for (size_t c = 0; c < n; ++c)
      {
        b.pointers64.push_back(b.samples64[c].data());
        b.pointers32.push_back(b.samples32[c].data());
      }
      Steinberg::Vst::AudioBusBuffers& buffer = buffers[static_cast<size_t>(i)];
      buffer.numChannels = b.channels;
      if (use64)
        buffer.channelBuffers64 = b.pointers64.data();
      else
        buffer.channelBuffers32 = b.pointers32.data();
    }
  }

  double sample(const std::vector<Bus>& buses, int bus, int channel, int i) const
  {
    const Bus& b = buses[static_cast<size_t>(bus)];
    return use64 ? b.samples64[static_cast<size_t>(channel)][static_cast<size_t>(i)]
                 : static_cast<double>(
                       b.samples32[static_cast<size_t>(channel)][static_cast<size_t>(i)]);
  }

  std::vector<Bus> inBuses, outBuses;
  std::vector<Steinberg::Vst::AudioBusBuffers> inBuffers, outBuffers;
  Steinberg::Vst::ProcessData data{};
  bool active = false;
  bool processing = false;
};

} // namespace reliability
