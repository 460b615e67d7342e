#pragma once

// The host's side of an open editor: its top-level window, the run loop that serves both, the
// frame that answers the view, and the view attached to the window. Going, it removes the view
// and takes its frame back before the window goes, whatever happened in between (main thread).

#include "EditReport.h"
#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "WindowEvents.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tovrel
{

using Clock = std::chrono::steady_clock;

// The time the given number of seconds from now.
Clock::time_point after(double seconds);

// Why serving stopped.
enum class Outcome
{
  Done,
  Closed,
  Interrupted,
  TimeUp
};

class HostSession
{
public:
  // Opens the window at the view's size; throws ToolError when it cannot.
  HostSession(Steinberg::IPlugView& view, const Steinberg::ViewRect& size, const std::string& title,
              EditReport& report);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  harness::X11ParentWindow& parentWindow() { return window; }

  // The pointer to (x, y) of the screen, before the editor opens.
  void movePointer(int x, int y);

  // Gives the view its frame and attaches it to the window; throws ToolError when it refuses.
  void attach();

  // Turns the run loop (the editor's descriptor and timers, the window's events) until done()
  // holds, the window is closed, Ctrl-C, or the deadline.
  Outcome serve(std::optional<Clock::time_point> deadline, const std::function<bool()>& done);

private:
  Steinberg::IPlugView& view;
  harness::X11ParentWindow window;
  EditReport& report;
  Steinberg::IPtr<harness::RunLoop> loop =
      Steinberg::IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  Steinberg::IPtr<harness::PlugFrame> frame =
      Steinberg::IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
  Steinberg::IPtr<WindowEvents> events;
  bool attached = false;
};

} // namespace tovrel
