#pragma once

#include <xcb/xcb.h>

#include "IGraphicsConstants.h"

namespace iplug
{
namespace igraphics
{

// The pointer shapes of the editor's window on one X connection: the host's own pointer for the
// arrow (the window inherits its parent's), the diagonal resize shape of the X cursor font, and
// an invisible pointer for hiding. Made when first asked for, freed with Free. Main thread.
class XcbCursors
{
public:
  // root: the root window of the screen the pointers are used on.
  XcbCursors(xcb_connection_t* connection, xcb_window_t root) : mConnection(connection), mRoot(root)
  {
  }
  ~XcbCursors() { Free(); }
  XcbCursors(const XcbCursors&) = delete;
  XcbCursors& operator=(const XcbCursors&) = delete;

  // main thread. XCB_CURSOR_NONE (inherit the parent's) for the arrow.
  xcb_cursor_t ForShape(ECursor shape);
  // main thread
  xcb_cursor_t Invisible();
  // main thread. Frees every cursor made; the connection stays open.
  void Free();

private:
  xcb_connection_t* mConnection;
  xcb_window_t mRoot;
  xcb_font_t mCursorFont = XCB_NONE;
  xcb_cursor_t mResize = XCB_CURSOR_NONE;
  xcb_cursor_t mInvisible = XCB_CURSOR_NONE;
};

} // namespace igraphics
} // namespace iplug
