#pragma once

#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg::Vst
{

// The host context given to initialize: the host's name and the objects it creates for us.
class IHostApplication : public FUnknown
{
public:
  // main thread
  virtual tresult getName(String128 name) = 0;
  // main thread: a host object of class cid (IMessage, IAttributeList) as interface iid.
  virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

  static constexpr TUID iid = INLINE_UID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

} // namespace Steinberg::Vst
