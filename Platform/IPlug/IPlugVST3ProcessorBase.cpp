/*
 * Connects the host's audio buses, parameter changes and buffers to the framework's channel slots.
 * Buses are built from the channel layout list at initialise and rebuilt when a host proposal
 * matches an entry. For a block, ProcessParameterChanges updates the parameters and the
 * host-bypass flag, and ProcessAudio attaches the buffers and runs either processing or
 * pass-through. ProcessAudio reads that flag, so changes handled after it take effect only in the
 * next block. Input bus 1 is the sidechain and starts at a fixed slot, however wide bus 0
 * currently is.
 */
#include "IPlugVST3ProcessorBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugVST3BypassParameter.h"
#include "UString.h"
#include "WDL_String.h"

namespace Vst = Steinberg::Vst;
using Steinberg::int32;

namespace iplug
{

namespace
{

// Picks the member of the VST3 buffer union that matches the sample type, so the attach templates
// need no branch on the sample size.
template <class SampleType>
SampleType** ChannelsOf(Vst::AudioBusBuffers& bus);

template <>
double** ChannelsOf<double>(Vst::AudioBusBuffers& bus)
{
  return bus.channelBuffers64;
}

template <>
float** ChannelsOf<float>(Vst::AudioBusBuffers& bus)
{
  return bus.channelBuffers32;
}

} // namespace

// The sidechain starts after the widest bus 0 of the layouts. If that is 2 channels, it starts at
// slot 2 even while a mono bus 0 fills only slot 0.
IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug)
    : IPlugProcessor(config), mPlug(plug), mSidechainFirstSlot(MaxNChannelsForBus(kInput, 0))
{
}

IPlugVST3ProcessorBase::~IPlugVST3ProcessorBase() = default;

void IPlugVST3ProcessorBase::Initialize(Vst::SingleComponentEffect& effect)
{
  // Each direction is looked up on its own, so the initial input and output buses may come from
  // two different configurations.
  int inputConfigIdx = -1;
  int outputConfigIdx = -1;
  MaxNBuses(kInput, &inputConfigIdx);
  MaxNBuses(kOutput, &outputConfigIdx);
  CreateBuses(effect, kInput, inputConfigIdx);
  CreateBuses(effect, kOutput, outputConfigIdx);
}

// Only appends buses to the component, so a caller that rebuilds them must remove the old ones
// first, as SetBusArrangements does.
void IPlugVST3ProcessorBase::CreateBuses(Vst::SingleComponentEffect& effect, ERoute direction,
                                         int configIdx)
{
  const IOConfig* pConfig = GetIOConfig(configIdx);
  if (!pConfig)
    return;
  const int nBuses = pConfig->NBuses(direction);
  for (int busIdx = 0; busIdx < nBuses; ++busIdx)
  {
    const Vst::SpeakerArrangement arrangement =
        GetAPIBusTypeForChannelIOConfig(configIdx, direction, busIdx, pConfig);
    WDL_String name;
    GetBusName(direction, busIdx, nBuses, name);
    Vst::String128 name16{};
    Steinberg::UString(name16, 128).fromAscii(name.Get(), 128);
    // Bus 0 of a direction is the main bus the host should switch on; the others are optional.
    const Vst::BusType type = busIdx == 0 ? Vst::kMain : Vst::kAux;
    const int32 flags = busIdx == 0 ? Vst::BusInfo::kDefaultActive : 0;
    if (direction == kInput)
      effect.addAudioInput(name16, arrangement, type, flags);
    else
      effect.addAudioOutput(name16, arrangement, type, flags);
  }
}

bool IPlugVST3ProcessorBase::SetBusArrangements(Vst::SingleComponentEffect& effect,
                                                Vst::SpeakerArrangement* pInputs, int32 numIns,
                                                Vst::SpeakerArrangement* pOutputs, int32 numOuts)
{
  // These hosts keep proposing layouts the plug-in would refuse, and then stop; they get what
  // they ask for and the initial buses stay.
  const EHost host = mPlug.GetHost();
  if (host == kHostArdour || host == kHostMixbus)
    return true;

  // This comes before the checks, so even a refused proposal leaves the slots unconnected until a
  // block with frames connects them again.
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), false);

  if (numIns > MaxNBuses(kInput) || numOuts > MaxNBuses(kOutput))
    return false;
  if ((numIns > 0 && !pInputs) || (numOuts > 0 && !pOutputs))
    return false;

  // Only channel counts are compared, so a proposal with the same number of speakers in another
  // arrangement also matches. The new buses then carry the arrangement derived from the count, not
  // the proposed one.
  std::vector<int> inputChans;
  std::vector<int> outputChans;
  for (int32 i = 0; i < numIns; ++i)
    inputChans.push_back(Vst::SpeakerArr::getChannelCount(pInputs[i]));
  for (int32 i = 0; i < numOuts; ++i)
    outputChans.push_back(Vst::SpeakerArr::getChannelCount(pOutputs[i]));

  const int configIdx = GetIOConfigWithChanCounts(inputChans, outputChans);
  if (configIdx < 0)
    return false;

  // Reached only after a match, so a refusal keeps the existing buses.
  effect.removeAudioBusses();
  CreateBuses(effect, kInput, configIdx);
  CreateBuses(effect, kOutput, configIdx);
  return true;
}

Vst::SpeakerArrangement
IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(int, ERoute direction, int busIdx,
                                                        const IOConfig* pConfig)
{
  const int nChans = pConfig ? pConfig->NChansOnBusSAFE(direction, busIdx) : 0;
  if (nChans <= 0)
    return Vst::SpeakerArr::kEmpty;
  // Mono has its own speaker bit in VST3; the formula below would give the left speaker for one
  // channel.
  if (nChans == 1)
    return Vst::SpeakerArr::kMono;
  // Shifting a 64-bit value by 64 or more is undefined in C++, so from 64 channels on all bits are
  // set directly.
  if (nChans >= 64)
    return ~Vst::SpeakerArrangement{0};
  // For 2 channels this is (1 << 2) - 1 = 3, for 6 channels 63.
  return (Vst::SpeakerArrangement{1} << nChans) - 1;
}

bool IPlugVST3ProcessorBase::CanProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64;
}

bool IPlugVST3ProcessorBase::SetupProcessing(const Vst::ProcessSetup& setup,
                                             Vst::ProcessSetup& storedSetup)
{
  if (!CanProcessSampleSize(setup.symbolicSampleSize))
    return false;
  storedSetup = setup;
  SetSampleRate(setup.sampleRate);
  SetBlockSize(setup.maxSamplesPerBlock);
  // The reset comes last so that it runs with the new sample rate and block size in place.
  OnReset();
  return true;
}

bool IPlugVST3ProcessorBase::SetProcessing(bool state)
{
  if (!state)
    OnReset();
  return true;
}

void IPlugVST3ProcessorBase::ProcessParameterChanges(Vst::IParameterChanges* pChanges)
{
  if (!pChanges)
    return;
  const int32 nChanged = pChanges->getParameterCount();
  for (int32 i = 0; i < nChanged; ++i)
  {
    Vst::IParamValueQueue* pQueue = pChanges->getParameterData(i);
    if (!pQueue)
      continue;
    const int32 nPoints = pQueue->getPointCount();
    if (nPoints <= 0)
      continue;
    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    // With points at offsets 0, 64 and 200, index 2 is read: the third value applies to the whole
    // block and 200 is passed on as the offset.
    if (pQueue->getPoint(nPoints - 1, offset, value) != Steinberg::kResultOk)
      continue;
    // A NaN is no value: stored, it would make every later output NaN until the next change.
    if (std::isnan(value))
      continue;

    const Vst::ParamID id = pQueue->getParameterId();
    if (id == IPlugVST3BypassParameter::kBypassParamID)
    {
      // Relaxed order is enough because the flag stands alone and publishes no other data.
      mHostBypass.store(value > 0.5, std::memory_order_relaxed);
    }
    else if (id < static_cast<Vst::ParamID>(mPlug.NParams()))
    {
      const int paramIdx = static_cast<int>(id);
      // The value is set before the notification so that OnParamChange finds the new one in the
      // parameter.
      mPlug.GetParam(paramIdx)->SetNormalized(value);
      mPlug.OnParamChange(paramIdx, kHost, offset);
    }
  }
}

template <class SampleType>
void IPlugVST3ProcessorBase::AttachInputs(Vst::ProcessData& data,
                                          Vst::SingleComponentEffect& effect, int nFrames)
{
  // Inputs start the block unconnected, so slots that no bus fills below, such as a gap between a
  // mono bus 0 and the sidechain, stay that way.
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  const int nDataBuses = data.inputs ? std::max(data.numInputs, 0) : 0;

  // A bus of the process data fills the slots from firstSlot on; a bus it lacks, or one
  // without a channel array, fills none.
  auto connect = [&](int busIdx, int firstSlot)
  {
    if (busIdx >= nDataBuses)
      return;
    Vst::AudioBusBuffers& bus = data.inputs[busIdx];
    SampleType** channels = ChannelsOf<SampleType>(bus);
    const int nChans = channels ? std::clamp(bus.numChannels, 0, MaxNChannels(kInput)) : 0;
    SetChannelConnections(kInput, firstSlot, nChans, true);
    AttachBuffers(kInput, firstSlot, nChans, channels, nFrames);
  };

  const int32 nBuses = effect.getBusCount(Vst::kAudio, Vst::kInput);
  if (nBuses >= 2)
  {
    // Whether the sidechain is on comes from the component's bus list, not from the block. An
    // active sidechain that the block does not bring is caught by the check in connect and stays
    // unconnected.
    if (effect.getAudioInput(1)->isActive())
    {
      // Remembered so that the buffers are cleared just once, in the first block after the
      // sidechain goes inactive.
      mSidechainWasActive = true;
      connect(0, 0);
      connect(1, mSidechainFirstSlot);
    }
    else
    {
      // The sidechain's slots were the host's; from now on they must read zeros again.
      if (mSidechainWasActive)
      {
        ClearScratchBuffers();
        mSidechainWasActive = false;
      }
      connect(0, 0);
    }
  }
  else if (nBuses == 1)
  {
    connect(0, 0);
  }
}

// Output buses are packed one after another, with no fixed start for bus 1: a stereo bus 0 and a
// mono bus 1 take slots 0 to 1 and slot 2. An inactive bus that has a channel array still uses up
// its slots, so the buses after it keep their positions.
template <class SampleType>
void IPlugVST3ProcessorBase::AttachOutputs(Vst::ProcessData& data,
                                           Vst::SingleComponentEffect& effect, int nFrames)
{
  const int nSlots = MaxNChannels(kOutput);
  const int nDataBuses = data.outputs ? std::max(data.numOutputs, 0) : 0;
  int slot = 0;
  for (int busIdx = 0; busIdx < nDataBuses && slot < nSlots; ++busIdx)
  {
    Vst::AudioBusBuffers& bus = data.outputs[busIdx];
    SampleType** channels = ChannelsOf<SampleType>(bus);
    const int nChans = channels ? std::clamp(bus.numChannels, 0, nSlots) : 0;
    const Vst::AudioBus* pBus = effect.getAudioOutput(busIdx);
    const bool active = pBus && pBus->isActive();
    SetChannelConnections(kOutput, slot, nChans, active);
    if (active)
      AttachBuffers(kOutput, slot, nChans, channels, nFrames);
    slot += nChans;
  }
  // Slots beyond the last bus must not keep a connection from an earlier block; with 4 slots and
  // one stereo bus these are slots 2 and 3.
  if (slot < nSlots)
    SetChannelConnections(kOutput, slot, nSlots - slot, false);
}

template <class SampleType>
void IPlugVST3ProcessorBase::ProcessAudioOfSize(Vst::ProcessData& data,
                                                Vst::SingleComponentEffect& effect)
{
  int nFrames = data.numSamples;
  if (nFrames > 0)
  {
    AttachInputs<SampleType>(data, effect, nFrames);
    AttachOutputs<SampleType>(data, effect, nFrames);
  }
  else
  {
    // Hosts send blocks without frames (often without buffers) to deliver parameter changes.
    // The host's arrays are not looked at: every slot stays as it was but reads its own buffer.
    nFrames = 0;
    AttachBuffers(kInput, 0, MaxNChannels(kInput), static_cast<SampleType**>(nullptr), 0);
    AttachBuffers(kOutput, 0, MaxNChannels(kOutput), static_cast<SampleType**>(nullptr), 0);
  }

  // This also runs for a block without frames, with a count of 0. The flag is read once, so a
  // block is either processed or passed through as a whole.
  if (GetHostBypass())
    PassThroughBuffers(SampleType(0), nFrames);
  else
    ProcessBuffers(SampleType(0), nFrames);
}

void IPlugVST3ProcessorBase::ProcessAudio(Vst::ProcessData& data,
                                          Vst::SingleComponentEffect& effect)
{
  // The size comes from the block itself; any value other than these two leaves the block
  // untouched.
  if (data.symbolicSampleSize == Vst::kSample64)
    ProcessAudioOfSize<double>(data, effect);
  else if (data.symbolicSampleSize == Vst::kSample32)
    ProcessAudioOfSize<float>(data, effect);
}

} // namespace iplug
