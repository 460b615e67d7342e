/*
 * Registers a handler for the window's file descriptor, so that the run loop pumps the window's
 * events.
 */
#include "WindowEvents.h"

using namespace Steinberg;

namespace tovrel
{

WindowEvents::WindowEvents(harness::RunLoop& loop, harness::X11ParentWindow& window)
    : loop(loop), window(window)
{
  loop.registerEventHandler(this, window.FileDescriptor());
}

tresult WindowEvents::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  // IEventHandler is answered here; other interfaces are left to FObject.
  if (iid && answerInterface<Linux::IEventHandler>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace tovrel
