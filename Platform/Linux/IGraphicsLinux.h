#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "DoubleClickDetector.h"
#include "IGraphicsCairo.h"
#include "IPtr.h"
#include "IRunLoop.h"
#include "LinuxRunLoopHandler.h"

namespace iplug
{
namespace igraphics
{

class XcbCursors;

// The editor as an X11 child window of the host's window (XEmbed style), drawn with cairo into
// the back buffer of IGraphicsCairo and copied to the window for the areas that changed. The
// window is served entirely from the host's run loop: the X connection's descriptor and the
// redraw timer (every 1000 / fps ms) are registered there, so no thread of our own touches X11.
// The window never takes the keyboard focus; keys reach the editor through the host's view.
// Everything here runs on the main thread.
class IGraphicsLinux : public IGraphicsCairo, private LinuxRunLoopHandler::Client
{
public:
  IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphicsLinux() override;

  // Main thread. The host's run loop (from the IPlugFrame the host gave the view), which must
  // be set before OpenWindow. Set while the window is open, the descriptor and the timer move to
  // the new loop (null: they are only unregistered, and the window stands still).
  void SetRunLoop(Steinberg::Linux::IRunLoop* pRunLoop);
  Steinberg::Linux::IRunLoop* GetRunLoop() const { return mRunLoop.get(); }

  // Main thread. pParent is the host's X11 window id as the pointer value. Connects to the X
  // server of DISPLAY, creates the child window at the window's pixel size (width and height
  // times draw scale times screen scale), registers with the run loop, lays out and opens the
  // UI, draws it and maps the window. Returns the window id as the pointer value, or null when
  // there is no run loop, no parent, no X server or the parent is not a window.
  void* OpenWindow(void* pParent) override;
  // Main thread. Unregisters everything from the run loop, destroys the window and closes the
  // connection. Nothing is left behind; the window may be opened again.
  void CloseWindow() override;
  // Main thread. Hidden, the pointer is invisible over the window; locked too, it is brought
  // back to where it was hidden after every movement while drags still report the movement.
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  // Main thread. (x, y) in editor points.
  void MoveMouseCursor(float x, float y) override;
  // Main thread. The shape shows over the window at once (after the pointer is shown again, if
  // hidden); the arrow is the host's own pointer.
  ECursor SetMouseCursor(ECursor cursorType = ECursor::ARROW) override;
  // Main thread. Resizes the window to the new pixel size.
  void PlatformResize(bool parentHasResized) override;

  // Main thread. The editor's window (0 while closed) and its size in pixels.
  uint32_t GetWindow() const { return mWindow; }
  uint32_t GetParentWindow() const { return mParent; }
  bool IsWindowOpen() const { return mWindow != 0; }
  int WindowPixelWidth() const { return mPixelWidth; }
  int WindowPixelHeight() const { return mPixelHeight; }
  // Main thread. The redraw timer's interval.
  uint64_t TimerIntervalMs() const;
  // Main thread. The protocol errors the X server has reported on this window's connection
  // since it opened; none is expected, so a count above 0 tells of a fault.
  int NXErrors() const { return mNXErrors; }

protected:
  // Main thread. The back buffer and the window follow a new pixel size (a resize or a new
  // screen scale).
  void DrawResize() override;

private:
  // LinuxRunLoopHandler::Client (main thread, from the host's run loop)
  void OnFDIsSet(int fd) override;
  void OnTimer() override;

  struct PixelRect
  {
    int x, y, w, h;
  };

  bool RegisterWithRunLoop();
  void UnregisterFromRunLoop();
  // Handles every event the connection has; returns false when the window was closed meanwhile
  // (a handler may close it, and may even delete this context).
  bool DispatchEvents();
  void HandleEvent(const xcb_generic_event_t* pEvent);
  void OnButton(bool press, uint8_t button, uint32_t time, int px, int py, uint16_t state);
  // dxPx and dyPx: the pointer's movement since the event before (see TrackPointer).
  void OnMotion(int px, int py, int dxPx, int dyPx, uint16_t state);
  // The pointer's movement in window pixels up to an event that reports it at (px, py), which
  // the server sent after handling our requests up to sequence: from where the event before
  // left it, or from where a warp put it when the server handled that warp in between.
  std::pair<int, int> TrackPointer(uint32_t sequence, int px, int py);
  // Redraws the dirty areas into the back buffer; with present, shows them in the window.
  void Redraw(bool present);
  // Copies areas of the back buffer into the window.
  void Present(const std::vector<PixelRect>& areas);
  void ApplyPixelSize(int pw, int ph);
  void ApplyCursor();
  void WarpPointer(int px, int py);
  // The pixel size the window should have now.
  int TargetPixelWidth() const;
  int TargetPixelHeight() const;

  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
  Steinberg::IPtr<LinuxRunLoopHandler> mEventHandler;
  Steinberg::IPtr<LinuxRunLoopHandler> mTimerHandler;

  xcb_connection_t* mConnection = nullptr;
  uint32_t mWindow = 0;
  uint32_t mParent = 0;
  bool mWindowDestroyed = false; // by the X server, with the host's window
  int mPixelWidth = 0;
  int mPixelHeight = 0;
  cairo_surface_t* mWindowSurface = nullptr;
  std::unique_ptr<XcbCursors> mCursors;
  xcb_cursor_t mAppliedCursor = XCB_CURSOR_NONE;
  std::vector<PixelRect> mExposed;
  int mNXErrors = 0;
  // Set to false when the window closes; event handling holds a copy to notice it.
  std::shared_ptr<bool> mOpen;

  // A warp sent and not yet seen handled: events sent before the server handled it (an earlier
  // sequence) still report positions from before it.
  struct PendingWarp
  {
    uint32_t sequence;
    int px, py;
  };

  DoubleClickDetector mDoubleClick;
  float mLastX = 0.f; // the pointer, in editor points, for drag deltas
  float mLastY = 0.f;
  int mPointerPx = 0; // the pointer, in window pixels, as the last event reported it
  int mPointerPy = 0;
  std::deque<PendingWarp> mPendingWarps;
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  int mLockPx = 0; // where a locked pointer is kept
  int mLockPy = 0;
};

// Main thread. A new X11 graphics context for the delegate, not yet open; the caller owns it.
IGraphics* MakeLinuxGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);

} // namespace igraphics
} // namespace iplug
