#pragma once

#include "IMessage.h"

namespace Steinberg::Vst
{

// Links a separate component and controller so that they can exchange messages.
class IConnectionPoint : public FUnknown
{
public:
  // main thread
  virtual tresult connect(IConnectionPoint* other) = 0;
  // main thread
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  // main thread
  virtual tresult notify(IMessage* message) = 0;

  static constexpr TUID iid = INLINE_UID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

} // namespace Steinberg::Vst
