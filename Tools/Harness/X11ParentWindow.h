#pragma once

// The host's side of an embedded editor: a top-level X11 window on a connection of its own (as a
// host has), into which a plug-in's view is attached. For the X11 tests and the editor tool.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace harness
{

class X11ParentWindow
{
public:
  // main thread. Connects to displayName (DISPLAY when null), creates a top-level window of
  // width x height pixels with the title, maps it and waits until the server has mapped it.
  // IsOpen() tells whether all of it worked.
  X11ParentWindow(int width, int height, const std::string& title = "Tovrel",
                  const char* displayName = nullptr);
  ~X11ParentWindow();
  X11ParentWindow(const X11ParentWindow&) = delete;
  X11ParentWindow& operator=(const X11ParentWindow&) = delete;

  // main thread
  bool IsOpen() const { return mWindow != XCB_NONE; }
  xcb_window_t Window() const { return mWindow; }
  // The window as IPlugView::attached takes it on Linux: the id as the pointer value.
  void* ViewParent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }
  xcb_connection_t* Connection() const { return mConnection; }
  // The connection's descriptor, to watch in a run loop (then call Pump when it is readable).
  int FileDescriptor() const;

  // main thread. A host resizes its window to a view's request.
  void Resize(int width, int height);
  // main thread. Handles every pending event; returns false once the window manager has asked
  // to close the window (or the connection broke).
  bool Pump();
  bool CloseRequested() const { return mCloseRequested; }
  // main thread. The windows inside this one now, bottom to top.
  std::vector<xcb_window_t> Children() const;

private:
  xcb_connection_t* mConnection = nullptr;
  xcb_window_t mWindow = XCB_NONE;
  xcb_atom_t mDeleteWindow = XCB_ATOM_NONE;
  bool mCloseRequested = false;
};

} // namespace harness
