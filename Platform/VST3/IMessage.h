#pragma once

#include "IAttributeList.h"

namespace Steinberg::Vst
{

// A message between connected objects (IConnectionPoint).
class IMessage : public FUnknown
{
public:
  // main thread
  virtual FIDString getMessageID() = 0;
  // main thread
  virtual void setMessageID(FIDString id) = 0;
  // main thread: owned by the message; no new reference.
  virtual IAttributeList* getAttributes() = 0;

  static constexpr TUID iid = INLINE_UID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

} // namespace Steinberg::Vst
