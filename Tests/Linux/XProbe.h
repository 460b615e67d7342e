#pragma once

// What a test asks the X server about windows, and the input it fakes (through XTEST, as if a
// user moved the pointer and pressed buttons), on the connection of the host's window.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrel_test
{

struct WindowState
{
  xcb_window_t parent = XCB_NONE;
  uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
  int width = 0;
  int height = 0;
};

// Pixels as 0xRRGGBB, row by row.
struct Image
{
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const
  {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  size_t CountNot(uint32_t rgb) const;
};

class XProbe
{
public:
  explicit XProbe(xcb_connection_t* connection) : mConnection(connection) {}

  // Whether the server has the XTEST extension that the Fake calls need.
  bool HasXTest() const;

  // nullopt when the window does not exist.
  std::optional<WindowState> State(xcb_window_t window) const;
  std::vector<xcb_window_t> Children(xcb_window_t window) const;
  // The values of a property of 32-bit items; empty when it is not set.
  std::vector<uint32_t> Property32(xcb_window_t window, const std::string& name) const;
  // An area of what the window shows on screen (it must be viewable and on screen); nullopt when
  // the server refuses.
  std::optional<Image> Capture(xcb_window_t window, int x, int y, int width, int height) const;
  // Where window's (x, y) lies on the root window.
  std::pair<int, int> ToRoot(xcb_window_t window, int x, int y) const;
  // The pointer's position relative to window.
  std::pair<int, int> Pointer(xcb_window_t window) const;

  // The pointer moves to window's (x, y); a button (1 left, 3 right, 4 and 5 the wheel) or a
  // key goes down or up. Each call is flushed.
  void FakeMotion(xcb_window_t window, int x, int y) const;
  // The pointer moves by (dx, dy) from wherever it is when the server handles the request, as a
  // mouse's own movement does.
  void FakeRelativeMotion(int dx, int dy) const;
  void FakeButton(uint8_t button, bool press) const;
  void FakeKey(uint32_t keysym, bool press) const;
  void FakeClick(uint8_t button) const;

  // Waits until the server has handled everything sent so far on this connection.
  void Sync() const;

private:
  xcb_connection_t* mConnection;
};

} // namespace tovrel_test
