/*
 * Stores a bus's name and copies its settings into the host's BusInfo.
 */
#include "AudioBus.h"

#include "UString.h"

namespace Steinberg::Vst
{

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement speakers)
    : arrangement(speakers), busType(type), flags(busFlags)
{
  setName(busName);
}

void AudioBus::setName(const TChar* newName)
{
  // The size counts the terminator, so 127 units remain for text.
  UString(name, 128).assign(newName);
}

void AudioBus::getInfo(BusDirection direction, BusInfo& info) const
{
  info = BusInfo();
  info.mediaType = kAudio;
  info.direction = direction;
  // Derived on each call, so it follows setArrangement.
  info.channelCount = SpeakerArr::getChannelCount(arrangement);
  UString(const_cast<TChar*>(name), 128).copyTo(info.name, 128);
  info.busType = busType;
  info.flags = static_cast<uint32>(flags);
}

} // namespace Steinberg::Vst
