#pragma once

// The host side of the fuzz targets: a fresh Tovrel object per input, initialised with a chosen
// host name, and process data whose every channel is a heap block of exactly the block's frame
// count, so that the address sanitizer sees any access outside the host's buffers.

#include "Support/DirectPlug.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz
{

// Names that steer the framework's host rules: none, WaveLab's state reading, the hosts whose
// layout requests always succeed, and one that contains a keyword found earlier.
inline const char16_t* const kHostNames[] = {u"Fuzz Host",  u"WaveLab 11", u"WaveLab Elements",
                                             u"Ardour 8.1", u"Mixbus32C",  u"Live Mixbus"};

struct Plug
{
  explicit Plug(const char16_t* hostName)
      : host(Steinberg::IPtr<harness::HostApplication>::adopt(
            new harness::HostApplication(hostName))),
        handler(Steinberg::IPtr<reliability::CountingHandler>::adopt(
            new reliability::CountingHandler())),
        plug(Steinberg::IPtr<Tovrel>::adopt(new Tovrel(iplug::InstanceInfo())))
  {
    if (plug->initialize(host->unknownCast()) != Steinberg::kResultOk)
      fail("initialize refused");
    plug->setComponentHandler(handler.get());
  }
  ~Plug()
  {
    plug->setProcessing(false);
    plug->setActive(false);
    plug->setComponentHandler(nullptr);
    plug->terminate();
  }

  [[noreturn]] static void fail(const char* what)
  {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
  }

  Steinberg::IPtr<harness::HostApplication> host;
  Steinberg::IPtr<reliability::CountingHandler> handler;
  Steinberg::IPtr<Tovrel> plug;
};

// Buffers for one process call: a channel count per bus and direction, frames samples each.
class Buffers
{
public:
  void build(const std::vector<int>& inChannels, const std::vector<int>& outChannels, int frames,
             bool use64)
  {
    is64 = use64;
    n = frames > 0 ? frames : 0;
    make(inChannels, in);
    make(outChannels, out);
    data = Steinberg::Vst::ProcessData();
    data.symbolicSampleSize = use64 ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<Steinberg::int32>(in.size());
    data.numOutputs = static_cast<Steinberg::int32>(out.size());
    link(in, inBuffers);
    link(out, outBuffers);
    data.inputs = in.empty() ? nullptr : inBuffers.data();
    data.outputs = out.empty() ? nullptr : outBuffers.data();
  }

  int frames() const { return n; }
  int inputBuses() const { return static_cast<int>(in.size()); }
  int outputBuses() const { return static_cast<int>(out.size()); }
  int inputChannels(int bus) const { return in[static_cast<size_t>(bus)].channels(); }
  int outputChannels(int bus) const { return out[static_cast<size_t>(bus)].channels(); }

  void setInput(int bus, int channel, int i, double v)
  {
    Bus& b = in[static_cast<size_t>(bus)];
    if (is64)
      b.d[static_cast<size_t>(channel)][static_cast<size_t>(i)] = v;
    else
      b.f[static_cast<size_t>(channel)][static_cast<size_t>(i)] = static_cast<float>(v);
  }
  double input(int bus, int channel, int i) const { return read(in, bus, channel, i); }
  double output(int bus, int channel, int i) const { return read(out, bus, channel, i); }

  Steinberg::Vst::ProcessData data{};

private:
  struct Bus
  {
    std::vector<std::vector<double>> d;
    std::vector<std::vector<float>> f;
    std::vector<double*> pd;
    std::vector<float*> pf;
    int channels() const { return static_cast<int>(d.empty() ? f.size() : d.size()); }
  };

  void make(const std::vector<int>& counts, std::vector<Bus>& buses)
  {
    buses.assign(counts.size(), Bus());
    for (size_t b = 0; b < counts.size(); ++b)
    {
      Bus& bus = buses[b];
      const auto channels = static_cast<size_t>(counts[b] > 0 ? counts[b] : 0);
      if (is64)
        bus.d.assign(channels, std::vector<double>(static_cast<size_t>(n)));
      else
        bus.f.assign(channels, std::vector<float>(static_cast<size_t>(n)));
      for (size_t c = 0; c < channels; ++c)
      {
        bus.pd.push_back(is64 ? bus.d[c].data() : nullptr);
        bus.pf.push_back(is64 ? nullptr : bus.f[c].data());
      }
    }
  }

  void link(std::vector<Bus>& buses, std::vector<Steinberg::Vst::AudioBusBuffers>& buffers)
  {
    buffers.assign(buses.size(), Steinberg::Vst::AudioBusBuffers());
    for (size_t b = 0; b < buses.size(); ++b)
    {
      buffers[b].numChannels = buses[b].channels();
      if (is64)
        buffers[b].channelBuffers64 = buses[b].pd.data();
      else
        buffers[b].channelBuffers32 = buses[b].pf.data();
    }
  }

  double read(const std::vector<Bus>& buses, int bus, int channel, int i) const
  {
    const Bus& b = buses[static_cast<size_t>(bus)];
    return is64 ? b.d[static_cast<size_t>(channel)][static_cast<size_t>(i)]
                : static_cast<double>(b.f[static_cast<size_t>(channel)][static_cast<size_t>(i)]);
  }

  bool is64 = true;
  int n = 0;
  std::vector<Bus> in, out;
  std::vector<Steinberg::Vst::AudioBusBuffers> inBuffers, outBuffers;
};

// The channel count of each bus of one direction as the component describes it now.
inline std::vector<int> busChannels(Tovrel& plug, Steinberg::Vst::BusDirection dir)
{
  std::vector<int> counts;
  const Steinberg::int32 n = plug.getBusCount(Steinberg::Vst::kAudio, dir);
  for (Steinberg::int32 b = 0; b < n; ++b)
  {
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
    plug.getBusArrangement(dir, b, arrangement);
    counts.push_back(Steinberg::Vst::SpeakerArr::getChannelCount(arrangement));
  }
  return counts;
}

} // namespace fuzz
