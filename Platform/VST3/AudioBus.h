#pragma once

// One audio bus of a component, as the component's bus lists keep it.

#include "IComponent.h"

#include <atomic>

namespace Steinberg::Vst
{

class AudioBus
{
public:
  // main thread: a new bus is inactive until the host activates it.
  AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement);

  const TChar* getName() const { return name; }
  // main thread: cut to 127 units.
  void setName(const TChar* newName);
  SpeakerArrangement getArrangement() const { return arrangement; }
  // main thread, while not processing
  void setArrangement(SpeakerArrangement newArrangement) { arrangement = newArrangement; }
  BusType getBusType() const { return busType; }
  int32 getFlags() const { return flags; }

  // any thread: the host switches buses on the main thread while the audio thread may read.
  bool isActive() const { return active.load(std::memory_order_relaxed); }
  void setActive(bool state) { active.store(state, std::memory_order_relaxed); }

  // main thread: the bus as the host sees it, one channel per speaker of the arrangement.
  void getInfo(BusDirection direction, BusInfo& info) const;

private:
  String128 name{};
  SpeakerArrangement arrangement;
  BusType busType;
  int32 flags;
  std::atomic<bool> active{false};
};

} // namespace Steinberg::Vst
