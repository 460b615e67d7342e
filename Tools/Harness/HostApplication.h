#pragma once

// The host context handed to initialize: the host's name and the plug-in interfaces it claims
// to use.

#include "FObject.h"
#include "FUID.h"
#include "IHostApplication.h"
#include "IPlugInterfaceSupport.h"

#include <string>
#include <vector>

namespace harness
{

class HostApplication : public Steinberg::FObject,
                        public Steinberg::Vst::IHostApplication,
                        public Steinberg::Vst::IPlugInterfaceSupport
{
public:
  // main thread: supports the component, processor and controller interfaces (and their
  // companions) unless told otherwise.
  explicit HostApplication(std::u16string name = u"Tovrel Harness");

  // main thread: cut to 127 units when answered.
  void setName(std::u16string newName) { name = std::move(newName); }
  // main thread
  void setSupported(const Steinberg::TUID iid, bool supported);

  // IHostApplication (main thread). The harness makes no host objects: createInstance
  // answers kResultFalse with null.
  Steinberg::tresult getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
  // IPlugInterfaceSupport (main thread)
  Steinberg::tresult isPlugInterfaceSupported(const Steinberg::TUID iid) override;

  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  std::u16string name;
  std::vector<Steinberg::FUID> supported;
};

} // namespace harness
