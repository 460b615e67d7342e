#pragma once

#include "FUnknown.h"

namespace Steinberg::Vst
{

// Offered by the host context: which plug-in interfaces the host knows how to use.
class IPlugInterfaceSupport : public FUnknown
{
public:
  // main thread: kResultTrue when the host uses the interface named by iid.
  virtual tresult isPlugInterfaceSupported(const TUID iid) = 0;

  static constexpr TUID iid = INLINE_UID(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
};

} // namespace Steinberg::Vst
