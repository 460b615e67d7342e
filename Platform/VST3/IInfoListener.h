#pragma once

#include "IAttributeList.h"

namespace Steinberg::Vst::ChannelContext
{

// Receives the name, colour and position of the host's channel that holds the plug-in.
class IInfoListener : public FUnknown
{
public:
  // main thread
  virtual tresult setChannelContextInfos(IAttributeList* list) = 0;

  static constexpr TUID iid = INLINE_UID(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
};

} // namespace Steinberg::Vst::ChannelContext
