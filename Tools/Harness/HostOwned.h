#pragma once

// A host-side object that the host owns for as long as the plug-in may use it (for example the
// parameter changes of one process call): reference counting is answered but never deletes.

#include "FUnknown.h"

namespace harness
{

template <class Interface>
class HostOwned : public Interface
{
public:
  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (!obj)
      return Steinberg::kInvalidArgument;
    if (iid && (Steinberg::iidEqual(iid, Interface::iid) ||
                Steinberg::iidEqual(iid, Steinberg::FUnknown::iid)))
    {
      *obj = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 addRef() override { return 1; }
  Steinberg::uint32 release() override { return 1; }
};

} // namespace harness
