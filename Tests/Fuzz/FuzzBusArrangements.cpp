// Layout requests with any bus counts and speaker masks, bus switching, set-up and activation in
// any order, and process calls whose buffers have the shape that was accepted: the component's
// buses, or in the hosts whose requests always succeed, the proposal itself. A refused request
// must leave the buses as they were; an accepted one must give buses of the proposed channel
// counts (outside those hosts).

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "Harness/ParameterChanges.h"

#include <algorithm>
#include <bit>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

SpeakerArrangement mask(fuzz::Input& in)
{
  static const SpeakerArrangement kMasks[] = {
      SpeakerArr::kMono, SpeakerArr::kStereo, 0, 0x3f, 0x30, ~SpeakerArrangement{0}, 0x80003};
  return in.flag() ? in.pick(kMasks) : in.raw<SpeakerArrangement>();
}

struct Shape
{
  std::vector<int> inputs, outputs;
  bool operator==(const Shape&) const = default;
};

Shape componentShape(Tovrel& plug)
{
  return {fuzz::busChannels(plug, kInput), fuzz::busChannels(plug, kOutput)};
}

std::vector<int> counts(const std::vector<SpeakerArrangement>& arrangements)
{
  std::vector<int> result;
  for (SpeakerArrangement a : arrangements)
    result.push_back(std::popcount(a));
  return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::Input in(data, size);
  const char16_t* name = in.pick(fuzz::kHostNames);
  fuzz::Plug p(name);
  Tovrel& plug = *p.plug;
  // Ardour and Mixbus (but not a name with an earlier keyword) answer every request with success.
  const bool acceptsAll =
      std::u16string(name).find(u"Ardour") == 0 || std::u16string(name).find(u"Mixbus") == 0;

  bool use64 = true;
  int32 maxBlock = 512;
  Shape proposal = componentShape(plug);
  harness::ParameterChanges changes(16, 4);
  fuzz::Buffers buffers;

  for (int step = 0; step < 40 && !in.empty(); ++step)
  {
    switch (in.byte() % 6)
    {
    case 0:
    case 1:
    {
      // A request: counts from -2 to 5, masks of any kind, now and then no array at all.
      const int32 nIns = static_cast<int32>(in.byte() % 8) - 2;
      const int32 nOuts = static_cast<int32>(in.byte() % 8) - 2;
      std::vector<SpeakerArrangement> ins, outs;
      for (int32 i = 0; i < std::max(nIns, 0); ++i)
        ins.push_back(mask(in));
      for (int32 i = 0; i < std::max(nOuts, 0); ++i)
        outs.push_back(mask(in));
      const bool noArrays = in.byte() % 16 == 0;
      const Shape before = componentShape(plug);
      const tresult result = plug.setBusArrangements(noArrays ? nullptr : ins.data(), nIns,
                                                     noArrays ? nullptr : outs.data(), nOuts);
      const Shape after = componentShape(plug);
      if (result != kResultOk && after != before)
        fuzz::Plug::fail("a refused layout changed the buses");
      if (result == kResultOk && !acceptsAll && !noArrays &&
          (after.inputs != counts(ins) || after.outputs != counts(outs)))
        fuzz::Plug::fail("an accepted layout gave other buses");
      if (acceptsAll && after != before)
        fuzz::Plug::fail("a host that gets every layout saw the buses change");
      if (result == kResultOk && acceptsAll && !noArrays)
        proposal = {counts(ins), counts(outs)};
      else
        proposal = after;
      break;
    }
    case 2:
    {
      const BusDirection dir = in.flag() ? kInput : kOutput;
      plug.activateBus(kAudio, dir, static_cast<int32>(in.byte() % 5) - 1, in.flag());
      break;
    }
    case 3:
    {
      use64 = in.flag();
      maxBlock = 1 + static_cast<int32>(in.below(1024));
      ProcessSetup setup{kRealtime, use64 ? kSample64 : kSample32, maxBlock, 48000};
      plug.setupProcessing(setup);
      plug.setActive(in.flag());
      plug.setProcessing(in.flag());
      break;
    }
    case 4:
    {
      // A block shaped as accepted, 32 channels a bus at most (a full mask has 64).
      const int32 n = static_cast<int32>(in.below(static_cast<uint32_t>(maxBlock) + 1));
      Shape shape = proposal;
      for (int& c : shape.inputs)
        c = std::min(c, 32);
      for (int& c : shape.outputs)
        c = std::min(c, 32);
      buffers.build(shape.inputs, shape.outputs, n, use64);
      for (int b = 0; b < buffers.inputBuses(); ++b)
        for (int c = 0; c < buffers.inputChannels(b); ++c)
          for (int i = 0; i < n; ++i)
            buffers.setInput(b, c, i, 0.001 * ((i + 7 * c) % 100) - 0.05);
      if (in.flag())
        changes.add(static_cast<ParamID>(7 + in.byte() % 3), 0, in.byte() % 2);
      buffers.data.inputParameterChanges = &changes;
      if (plug.process(buffers.data) != kResultOk)
        fuzz::Plug::fail("process did not answer kResultOk");
      changes.clear();
      break;
    }
    default:
    {
      // The host looks at the buses.
      BusInfo info{};
      SpeakerArrangement arrangement = 0;
      const int32 index = static_cast<int32>(in.byte() % 5) - 1;
      plug.getBusInfo(kAudio, kInput, index, info);
      plug.getBusInfo(kAudio, kOutput, index, info);
      plug.getBusArrangement(kInput, index, arrangement);
      plug.getBusArrangement(kOutput, index, arrangement);
      break;
    }
    }
  }
  return 0;
}
