#pragma once

// Note and other events of an event bus. Tovrel has no event buses: the event record is only
// passed by reference, so it stays opaque here.

#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg::Vst
{

struct Event;

class IEventList : public FUnknown
{
public:
  // audio thread
  virtual int32 getEventCount() = 0;
  // audio thread
  virtual tresult getEvent(int32 index, Event& e) = 0;
  // audio thread
  virtual tresult addEvent(Event& e) = 0;

  static constexpr TUID iid = INLINE_UID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

} // namespace Steinberg::Vst
