/*
 * Reads window state, properties, pixels and the pointer from the X server, and sends it fake
 * input through XTEST, all on one connection that the caller owns. Queries send a request and
 * block for its reply; errors are dropped, and a missing reply becomes an empty result or a
 * fallback value. Fake input has no reply: it is flushed and the call returns, possibly before the
 * server has acted. A test that needs the effect in place calls Sync before it looks.
 */
#include "XProbe.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tovrel_test
{

namespace
{

// Owns a reply, which xcb allocates with malloc and leaves to the caller to free. A null reply is
// allowed, as free ignores it, but must be tested for before using the arrow. Keep one owner per
// reply: a copy would free the same memory again.
template <class T>
struct Freed
{
  T* p;
  explicit Freed(T* ptr) : p(ptr) {}
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Takes the first screen's root, whichever screen the connection was opened for. The setup data
// belongs to the connection and must not be freed.
xcb_window_t RootWindow(xcb_connection_t* c)
{
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

} // namespace

// Compares whole 32-bit values, so rgb needs a zero top byte like the pixels that Capture returns.
size_t Image::CountNot(uint32_t rgb) const
{
  return static_cast<size_t>(
      std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != rgb; }));
}

bool XProbe::HasXTest() const
{
  // xcb caches this answer and keeps ownership of it, so unlike the replies below it is not
  // wrapped in Freed.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(mConnection, &xcb_test_id);
  return ext && ext->present;
}

// Makes three separate round trips, so the window can change or go between them. If any one reply
// is missing, the whole state is given up instead of being returned half filled.
std::optional<WindowState> XProbe::State(xcb_window_t window) const
{
  Freed attributes(xcb_get_window_attributes_reply(
      mConnection, xcb_get_window_attributes(mConnection, window), nullptr));
  Freed geometry(
      xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr));
  Freed tree(xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr));
  if (!attributes || !geometry || !tree)
    return std::nullopt;
  return WindowState{tree->parent, attributes->map_state, geometry->width, geometry->height};
}

std::vector<xcb_window_t> XProbe::Children(xcb_window_t window) const
{
  Freed tree(xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr));
  if (!tree)
    return {};
  // The ids lie inside the reply, so they are copied out before tree frees it.
  const xcb_window_t* ids = xcb_query_tree_children(tree.p);
  return std::vector<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.p));
}

std::vector<uint32_t> XProbe::Property32(xcb_window_t window, const std::string& name) const
{
  // The 1 asks only for an atom that already exists. An unknown name then gives XCB_ATOM_NONE and
  // leaves no new atom behind on the server.
  Freed atom(xcb_intern_atom_reply(
      mConnection,
      xcb_intern_atom(mConnection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE)
    return {};
  // The 0 after the connection leaves the property in place. The final 64 counts 32-bit units, so
  // longer properties are cut to their first 64 values.
  Freed property(xcb_get_property_reply(
      mConnection,
      xcb_get_property(mConnection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
      nullptr));
  // A property that is not set comes back with format 0, so this covers both that and items of
  // another size.
  if (!property || property->format != 32)
    return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.p));
  // The length is in bytes: 12 bytes make 3 values.
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(property.p) / 4);
}

std::optional<Image> XProbe::Capture(xcb_window_t window, int x, int y, int width, int height) const
{
  Freed reply(xcb_get_image_reply(mConnection,
                                  xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                static_cast<uint16_t>(width),
                                                static_cast<uint16_t>(height), ~0u),
                                  nullptr));
  // The test server runs at depth 24 with 32 bits per pixel, blue in the lowest byte.
  if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.p) < width * height * 4)
    return std::nullopt;
  Image image{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
  // With 32 bits per pixel the rows have no padding between them, so one copy takes the whole
  // area. The length check above ensures that the reply holds that much.
  std::memcpy(image.pixels.data(), xcb_get_image_data(reply.p), image.pixels.size() * 4);
  // At depth 24 the top byte carries no colour and may hold anything; clearing it lets pixels be
  // compared with 0xRRGGBB.
  for (uint32_t& p : image.pixels)
    p &= 0xFFFFFF;
  return image;
}

std::pair<int, int> XProbe::ToRoot(xcb_window_t window, int x, int y) const
{
  Freed reply(xcb_translate_coordinates_reply(
      mConnection,
      xcb_translate_coordinates(mConnection, window, RootWindow(mConnection),
                                static_cast<int16_t>(x), static_cast<int16_t>(y)),
      nullptr));
  // Without a reply the input comes back unchanged, which a caller cannot tell from a window at
  // the root's origin.
  return reply ? std::make_pair(int(reply->dst_x), int(reply->dst_y)) : std::make_pair(x, y);
}

std::pair<int, int> XProbe::Pointer(xcb_window_t window) const
{
  Freed reply(
      xcb_query_pointer_reply(mConnection, xcb_query_pointer(mConnection, window), nullptr));
  return reply ? std::make_pair(int(reply->win_x), int(reply->win_y)) : std::make_pair(-1, -1);
}

void XProbe::FakeMotion(xcb_window_t window, int x, int y) const
{
  // An absolute XTEST motion is given in root coordinates. For a window whose origin is at (100,
  // 50), the point (5, 7) becomes (105, 57).
  const auto [rx, ry] = ToRoot(window, x, y);
  xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, RootWindow(mConnection),
                      static_cast<int16_t>(rx), static_cast<int16_t>(ry), XCB_NONE);
  xcb_flush(mConnection);
}

void XProbe::FakeRelativeMotion(int dx, int dy) const
{
  // For a motion, XTEST's detail 1 makes the position a movement.
  xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE,
                      static_cast<int16_t>(dx), static_cast<int16_t>(dy), XCB_NONE);
  xcb_flush(mConnection);
}

// The button acts wherever the pointer is, so move it first. A press lasts until the matching
// release is sent.
void XProbe::FakeButton(uint8_t button, bool press) const
{
  xcb_test_fake_input(mConnection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                      XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  xcb_flush(mConnection);
}

void XProbe::FakeClick(uint8_t button) const
{
  FakeButton(button, true);
  FakeButton(button, false);
}

// Searches the server's keyboard mapping for the first keycode that carries keysym, in any column.
// Modifiers are not added: a symbol found in a shifted column gets its plain key, without Shift. A
// keysym that is not mapped sends nothing.
void XProbe::FakeKey(uint32_t keysym, bool press) const
{
  const xcb_setup_t* setup = xcb_get_setup(mConnection);
  const uint8_t first = setup->min_keycode;
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  Freed mapping(xcb_get_keyboard_mapping_reply(
      mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr));
  if (!mapping)
    return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.p);
  const int perCode = mapping->keysyms_per_keycode;
  for (int i = 0; i < count * perCode; ++i)
  {
    if (syms[i] == keysym)
    {
      // The table holds perCode entries per keycode. With first 8 and perCode 7, index 72 belongs
      // to keycode 8 + 72 / 7 = 18.
      const auto keycode = static_cast<uint8_t>(first + i / perCode);
      xcb_test_fake_input(mConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                          XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
      xcb_flush(mConnection);
      return;
    }
  }
}

void XProbe::Sync() const
{
  // The focus itself is of no interest. The server handles one connection's requests in order, so
  // this reply shows that the earlier ones are done; it does not show that other clients have
  // reacted to them.
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

} // namespace tovrel_test
