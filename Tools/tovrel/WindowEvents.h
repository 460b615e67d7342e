#pragma once

// The host's window, served from the run loop like the editor: its events tell when the user
// closes it. Registered for as long as it lives (main thread).

#include "FObject.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IRunLoop.h"

namespace tovrel
{

class WindowEvents : public Steinberg::FObject, public Steinberg::Linux::IEventHandler
{
public:
  WindowEvents(harness::RunLoop& loop, harness::X11ParentWindow& window);
  ~WindowEvents() override = default;

  // main thread: before the window goes.
  void unregister() { loop.unregisterEventHandler(this); }

  // IEventHandler (main thread, from the run loop)
  void onFDIsSet(Steinberg::Linux::FileDescriptor) override { window.Pump(); }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  harness::RunLoop& loop;
  harness::X11ParentWindow& window;
};

} // namespace tovrel
