#include "HostSession.h"

#include "Interruption.h"
#include "ToolError.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace Steinberg;

namespace tovrel
{

namespace
{

// The host's window keeps the size the view asked for: the tool resizes it only at the view's
// request, so the window manager is told not to.
void fixWindowSize(harness::X11ParentWindow& window, int width, int height)
{
  // WM_NORMAL_HINTS: the flags (program-specified minimum and maximum size), four obsolete
  // fields, then the minimum and the maximum size; the rest unset.
  constexpr uint32_t kMinSize = 16;
  constexpr uint32_t kMaxSize = 32;
  uint32_t hints[18] = {kMinSize | kMaxSize};
  hints[5] = hints[7] = static_cast<uint32_t>(width);
  hints[6] = hints[8] = static_cast<uint32_t>(height);
  xcb_change_property(window.Connection(), XCB_PROP_MODE_REPLACE, window.Window(),
                      XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  xcb_flush(window.Connection());
}

} // namespace

Clock::time_point after(double seconds)
{
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

HostSession::HostSession(IPlugView& view, const ViewRect& size, const std::string& title,
                         EditReport& report)
    : view(view), window(size.getWidth(), size.getHeight(), title), report(report)
{
  if (!window.IsOpen())
    throw ToolError("cannot open a window on the X display \"" +
                    std::string(std::getenv("DISPLAY")) + "\"");
  fixWindowSize(window, size.getWidth(), size.getHeight());
  // A host follows the view's resize requests with its window.
  frame->setOnResize(
      [this](int width, int height)
      {
        window.Resize(width, height);
        fixWindowSize(window, width, height);
      });
  events = IPtr<WindowEvents>::adopt(new WindowEvents(*loop, window));
}

HostSession::~HostSession()
{
  if (attached)
    view.removed();
  view.setFrame(nullptr);
  events->unregister();
}

void HostSession::movePointer(int x, int y)
{
  xcb_connection_t* c = window.Connection();
  xcb_warp_pointer(c, XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 0, 0,
                   static_cast<int16_t>(x), static_cast<int16_t>(y));
  xcb_flush(c);
}

void HostSession::attach()
{
  view.setFrame(frame.get());
  if (view.attached(window.ViewParent(), kPlatformTypeX11EmbedWindowID) != kResultOk)
    throw ToolError("the plug-in's editor did not open in the window");
  attached = true;
}

Outcome HostSession::serve(std::optional<Clock::time_point> deadline,
                           const std::function<bool()>& done)
{
  for (;;)
  {
    // Events that xcb read ahead during a reply, which no readable descriptor announces.
    window.Pump();
    report.flush();
    if (done && done())
      return Outcome::Done;
    if (window.CloseRequested())
      return Outcome::Closed;
    if (Interruption::requested())
      return Outcome::Interrupted;
    int waitMs = 100;
    if (deadline)
    {
      const auto now = Clock::now();
      if (now >= *deadline)
        return Outcome::TimeUp;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      waitMs = static_cast<int>(std::min<long long>(waitMs, left));
    }
    loop->runOnce(waitMs);
  }
}

} // namespace tovrel
