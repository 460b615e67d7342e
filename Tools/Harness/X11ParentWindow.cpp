/*
 * Talks to the X server through xcb to put up a top-level window and follow its events. The
 * constructor stores the window id only after the map event has come, so the id doubles as the
 * sign of success. Later calls share the one connection: Pump drains its event queue and latches a
 * close request, while Children waits for a reply of its own.
 */
#include "Harness/X11ParentWindow.h"

#include <cstdlib>
#include <cstring>

namespace harness
{

namespace
{

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
  // With 0 for only_if_exists the server creates a missing atom. The reply belongs to the caller;
  // it is null on an error, which yields XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

} // namespace

X11ParentWindow::X11ParentWindow(int width, int height, const std::string& title,
                                 const char* displayName)
{
  int screenNumber = 0;
  mConnection = xcb_connect(displayName, &screenNumber);
  // xcb_connect returns an object even on failure, so mConnection is kept for the destructor to
  // release.
  if (xcb_connection_has_error(mConnection))
    return;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
  for (int i = 0; i < screenNumber && screens.rem; ++i)
    xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  const xcb_window_t window = xcb_generate_id(mConnection);
  const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
  // The values must follow the ascending order of their mask bits: back pixel, then event mask.
  const uint32_t values[] = {screen->black_pixel,
                             XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, static_cast<uint32_t>(title.size()), title.data());
  const xcb_atom_t protocols = internAtom(mConnection, "WM_PROTOCOLS");
  mDeleteWindow = internAtom(mConnection, "WM_DELETE_WINDOW");
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                      &mDeleteWindow);
  xcb_map_window(mConnection, window);
  // Sends the buffered map request. xcb_wait_for_event does not flush, so the loop below could
  // wait forever without this.
  xcb_flush(mConnection);

  // Mapped once the server says so (a window manager may delay it, so wait for the event).
  while (xcb_generic_event_t* event = xcb_wait_for_event(mConnection))
  {
    // The top bit of response_type marks events from SendEvent and is masked off. The window is
    // compared because the substructure mask also reports children being mapped.
    const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                        reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
    std::free(event);
    if (mapped)
    {
      mWindow = window;
      break;
    }
  }
}

X11ParentWindow::~X11ParentWindow()
{
  if (mWindow != XCB_NONE)
    xcb_destroy_window(mConnection, mWindow);
  xcb_flush(mConnection);
  xcb_disconnect(mConnection);
}

int X11ParentWindow::FileDescriptor() const
{
  return xcb_get_file_descriptor(mConnection);
}

void X11ParentWindow::Resize(int width, int height)
{
  const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
  xcb_flush(mConnection);
}

bool X11ParentWindow::Pump()
{
  // Waiting for a reply can move events into xcb's queue and leave nothing to read on the
  // descriptor, so each call empties the queue.
  while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
  {
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
    {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->window == mWindow && message->data.data32[0] == mDeleteWindow)
        mCloseRequested = true;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(mConnection))
    mCloseRequested = true;
  return !mCloseRequested;
}

std::vector<xcb_window_t> X11ParentWindow::Children() const
{
  std::vector<xcb_window_t> children;
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mWindow), nullptr);
  if (!tree)
    return children;
  const xcb_window_t* ids = xcb_query_tree_children(tree);
  // The ids lie inside the reply's memory, so they are copied before it is freed.
  children.assign(ids, ids + xcb_query_tree_children_length(tree));
  std::free(tree);
  return children;
}

} // namespace harness
