/*
 * Settles with a plug-in which channel counts its audio buses will carry, then switches on just
 * the buses in use. negotiate tries candidate layouts in order of preference; propose sends each
 * one and reads the buses back, and the first that sticks is returned. The refused ones are
 * collected by name for the error message. Bus 0 is taken as the main bus in both directions.
 */
#include "BusLayout.h"

#include "IComponent.h"
#include "ToolError.h"

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

SpeakerArrangement arrangementOf(int channels)
{
  return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

// Asks the processor for the arrangement first and falls back on the component's bus info. When
// neither answers, the result is 0, which matches no proposed channel count.
int currentChannels(harness::Plugin& plugin, BusDirection dir, int32 bus)
{
  SpeakerArrangement arrangement = 0;
  if (plugin.processor()->getBusArrangement(dir, bus, arrangement) == kResultOk)
    return SpeakerArr::getChannelCount(arrangement);
  BusInfo info;
  if (plugin.component()->getBusInfo(kAudio, dir, bus, info) == kResultOk)
    return info.channelCount;
  return 0;
}

// The first auxiliary input bus, or -1.
int findSidechainBus(harness::Plugin& plugin)
{
  // The search starts at 1 because bus 0 is the main input, whatever its type.
  const int32 count = plugin.component()->getBusCount(kAudio, kInput);
  for (int32 b = 1; b < count; ++b)
  {
    BusInfo info;
    if (plugin.component()->getBusInfo(kAudio, kInput, b, info) == kResultOk &&
        info.busType == kAux)
      return b;
  }
  return -1;
}

// Proposes main = channels, sidechain = scChannels (on bus scBus) and the current arrangement
// for every other bus; true when the plug-in accepts and then reports what was proposed.
bool propose(harness::Plugin& plugin, int channels, int scBus, int scChannels)
{
  // Needs at least one input and one output bus, which negotiate checks beforehand. The
  // arrangements are read anew on each call, since an earlier refused proposal may have changed
  // them.
  const int32 inCount = plugin.component()->getBusCount(kAudio, kInput);
  const int32 outCount = plugin.component()->getBusCount(kAudio, kOutput);
  std::vector<SpeakerArrangement> ins(static_cast<size_t>(inCount));
  std::vector<SpeakerArrangement> outs(static_cast<size_t>(outCount));
  for (int32 b = 0; b < inCount; ++b)
    plugin.processor()->getBusArrangement(kInput, b, ins[static_cast<size_t>(b)]);
  for (int32 b = 0; b < outCount; ++b)
    plugin.processor()->getBusArrangement(kOutput, b, outs[static_cast<size_t>(b)]);
  ins[0] = arrangementOf(channels);
  outs[0] = arrangementOf(channels);
  // Without a sidechain scBus is -1 and must not be used as an index.
  if (scChannels > 0)
    ins[static_cast<size_t>(scBus)] = arrangementOf(scChannels);
  if (plugin.processor()->setBusArrangements(ins.data(), inCount, outs.data(), outCount) !=
      kResultOk)
    return false;
  // Some plug-ins answer success and keep their buses as they are.
  return currentChannels(plugin, kInput, 0) == channels &&
         currentChannels(plugin, kOutput, 0) == channels &&
         (scChannels == 0 || currentChannels(plugin, kInput, scBus) == scChannels);
}

} // namespace

std::string BusLayout::name() const
{
  std::string text = std::to_string(mainChannels);
  if (sidechainChannels > 0)
    text += "." + std::to_string(sidechainChannels);
  return text + "-" + std::to_string(outputChannels);
}

BusLayout BusLayout::negotiate(harness::Plugin& plugin, int fileChannels, int sidechainChannels)
{
  IComponent& component = *plugin.component();
  if (component.getBusCount(kAudio, kInput) < 1 || component.getBusCount(kAudio, kOutput) < 1)
    throw ToolError("the plug-in has no audio input and output to play a file through");

  BusLayout layout;
  if (sidechainChannels > 0)
  {
    layout.sidechainBus = findSidechainBus(plugin);
    if (layout.sidechainBus < 0)
      throw ToolError("the plug-in has no sidechain input");
  }

  // The file's own channel counts first; stereo in place of mono when refused.
  const std::vector<int> mainChoices =
      fileChannels == 1 ? std::vector<int>{1, 2} : std::vector<int>{fileChannels};
  // The sidechain's own count comes first, the other second. A mono file with a mono sidechain is
  // thus offered as 1.1-1, 1.2-1, 2.1-2 and 2.2-2, because the sidechain choices run out before
  // the main count changes.
  const std::vector<int> scChoices = sidechainChannels == 0   ? std::vector<int>{0}
                                     : sidechainChannels == 1 ? std::vector<int>{1, 2}
                                                              : std::vector<int>{2, 1};
  std::string tried;
  bool accepted = false;
  for (int channels : mainChoices)
  {
    for (int scChannels : scChoices)
    {
      // Filled in before the proposal so that name() can describe a refused one, and so that
      // layout already holds the accepted one when the loops end.
      layout.mainChannels = channels;
      layout.sidechainChannels = scChannels;
      layout.outputChannels = channels;
      if (propose(plugin, channels, layout.sidechainBus, scChannels))
      {
        accepted = true;
        break;
      }
      tried += (tried.empty() ? "" : ", ") + layout.name();
    }
    if (accepted)
      break;
  }
  if (!accepted)
    throw ToolError("the plug-in accepts none of the bus layouts " + tried);

  const int32 inCount = component.getBusCount(kAudio, kInput);
  // Buses not in use are switched off explicitly. With no sidechain, sidechainBus is -1 and equals
  // no index, so only bus 0 stays on.
  for (int32 b = 0; b < inCount; ++b)
    component.activateBus(kAudio, kInput, b, b == 0 || b == layout.sidechainBus);
  const int32 outCount = component.getBusCount(kAudio, kOutput);
  for (int32 b = 0; b < outCount; ++b)
    component.activateBus(kAudio, kOutput, b, b == 0);
  return layout;
}

} // namespace tovrel
