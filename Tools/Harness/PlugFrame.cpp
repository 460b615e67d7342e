/*
 * Grants or refuses a view's resize requests and hands out the host's run loop.
 */
#include "Harness/PlugFrame.h"

using namespace Steinberg;

namespace harness
{

PlugFrame::PlugFrame(RunLoop* runLoop) : loop(runLoop) {}

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
  if (!view || !newSize)
    return kInvalidArgument;
  // Recorded before the decision, so refused requests are listed too.
  requests.push_back({newSize->getWidth(), newSize->getHeight()});
  if (!grantsResize)
    return kResultFalse;
  if (onResize)
    onResize(newSize->getWidth(), newSize->getHeight());
  // The view may change the rectangle it is given, so it gets a copy.
  ViewRect granted = *newSize;
  view->onSize(&granted);
  return kResultOk;
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterface<IPlugFrame>(this, iid, obj))
    return kResultOk;
  // Declines when there is no run loop or another interface is asked for, which leaves the answer
  // to FObject.
  if (answerRunLoop(loop.get(), iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace harness
