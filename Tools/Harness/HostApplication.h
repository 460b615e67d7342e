#pragma once

// The host context handed to initialize: the host's name and the plug-in interfaces it claims
// to use, and, when given one, the host's UI run loop (some Linux hosts offer IRunLoop there
// as well as through a view's frame).

#include "FObject.h"
#include "FUID.h"
#include "Harness/RunLoop.h"
#include "IHostApplication.h"
#include "IPlugInterfaceSupport.h"
#include "IPtr.h"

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
  // main thread: answer IRunLoop with this loop from now on (null: no more).
  void offerRunLoop(RunLoop* runLoop) { loop = Steinberg::IPtr<RunLoop>(runLoop); }

  // IHostApplication (main thread). The harness makes no host objects: createInstance
  // answers kResultFalse with null.
  Steinberg::tresult getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
  // IPlugInterfaceSupport (main thread)
  Steinberg::tresult isPlugInterfaceSupported(const Steinberg::TUID iid) override;

  // any thread: the two interfaces above, and IRunLoop when offered.
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  std::u16string name;
  std::vector<Steinberg::FUID> supported;
  Steinberg::IPtr<RunLoop> loop;
};

} // namespace harness
