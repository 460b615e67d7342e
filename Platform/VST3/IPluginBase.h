#pragma once

#include "FUnknown.h"

namespace Steinberg
{

// The life cycle shared by components and edit controllers.
class IPluginBase : public FUnknown
{
public:
  // main thread: first call after creation; context is the host's (IHostApplication...).
  virtual tresult initialize(FUnknown* context) = 0;
  // main thread: last call before the final release.
  virtual tresult terminate() = 0;

  static constexpr TUID iid = INLINE_UID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

} // namespace Steinberg
