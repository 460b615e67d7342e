/*
 * Turns the editor's window into a PNG: takeScreenshot serves the session until the window is
 * viewable, serves it again for a settling time, then copies the pixels and commits them to the
 * file. Both waits run through the session, so the editor can go on drawing, and both lead to a
 * throw if the window is closed or the user interrupts. captureWindow converts the server's
 * channel layout, within 32 bits per pixel, to the one Cairo uses.
 */
#include "Screenshot.h"

#include "ToolError.h"

#include <cairo.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tovrel
{

namespace
{

constexpr double kScreenshotSettleSeconds = 0.5;
// How long the editor's window may take to show before the screenshot gives up on it.
constexpr auto kShowLimit = std::chrono::seconds(10);

// XCB allocates replies with malloc and leaves it to the caller to free them. A null reply, which
// means the request failed, is simply not freed.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* p)
{
  return Reply<T>(p, &std::free);
}

// The editor's window: the plug-in's child of the host's window (the topmost, should it make
// several).
xcb_window_t editorWindow(const harness::X11ParentWindow& parent)
{
  const std::vector<xcb_window_t> children = parent.Children();
  return children.empty() ? static_cast<xcb_window_t>(XCB_NONE) : children.back();
}

bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
  if (window == XCB_NONE)
    return false;
  // A null reply, as for a window destroyed in the meantime, counts as not viewable, so the wait
  // goes on. Viewable is stricter than mapped: every ancestor has to be mapped too.
  const auto attributes =
      reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
  // The visual found lies inside the connection's setup data, so it must not be freed and lives
  // only as long as the connection.
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
         xcb_depth_next(&depths))
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
           xcb_visualtype_next(&visuals))
        if (visuals.data->visual_id == id)
          return visuals.data;
  return nullptr;
}

// One colour channel of a pixel, as 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
  // Guards the shifts below: countr_zero of 0 is 32, and shifting a 32-bit value by 32 is
  // undefined.
  if (mask == 0)
    return 0;
  const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  const uint32_t top = mask >> std::countr_zero(mask);
  // Scales other widths to 8 bits: a 10-bit channel has a top of 1023, so 1023 becomes 255 and 512
  // becomes 127.
  return top == 0xFF ? value : value * 255 / top;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// What the window shows, read from the X server into an opaque image. The window must be
// viewable and on the screen, since the server keeps no pixels of what lies off it.
Surface captureWindow(xcb_connection_t* c, xcb_window_t window)
{
  const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry)
    throw ToolError("the editor's window went away before the screenshot");
  const int width = geometry->width;
  const int height = geometry->height;
  xcb_generic_error_t* error = nullptr;
  const auto image = reply(xcb_get_image_reply(c,
                                               xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                             0, 0, static_cast<uint16_t>(width),
                                                             static_cast<uint16_t>(height), ~0u),
                                               &error));
  std::free(error);
  if (!image)
    throw ToolError(
        "cannot read the editor's pixels: its window is not wholly on the screen "
        "(with DISPLAY unset, the tool takes the screenshot on an X server of its own)");

  const xcb_setup_t* setup = xcb_get_setup(c);
  int bitsPerPixel = 0;
  int scanlinePad = 32;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats))
    if (formats.data->depth == image->depth)
    {
      bitsPerPixel = formats.data->bits_per_pixel;
      scanlinePad = formats.data->scanline_pad;
    }
  const xcb_visualtype_t* visual = findVisual(setup, image->visual);
  if (bitsPerPixel != 32 || !visual)
    throw ToolError("cannot read the editor's pixels: the X server's format (depth " +
                    std::to_string(image->depth) + ", " + std::to_string(bitsPerPixel) +
                    " bits per pixel) is not supported");
  const size_t rowBits = static_cast<size_t>(width) * 32;
  // Rows are padded up to a multiple of scanlinePad bits: 101 pixels take 3232 bits, which is 404
  // bytes with a pad of 32 and 408 with a pad of 64.
  const size_t stride = (rowBits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
  const uint8_t* data = xcb_get_image_data(image.get());
  // Checked before the loop, which walks the rows by stride with no bounds test of its own.
  if (static_cast<size_t>(xcb_get_image_data_length(image.get())) < stride * height)
    throw ToolError("cannot read the editor's pixels: the X server sent too few");

  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                  &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw ToolError("cannot make an image of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
  // Cairo requires a flush before its pixels are written directly, and mark_dirty afterwards.
  cairo_surface_flush(surface.get());
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  const int outStride = cairo_image_surface_get_stride(surface.get());
  const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* in = data + static_cast<size_t>(y) * stride;
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
    for (int x = 0; x < width; ++x, in += 4)
    {
      // Built from single bytes in the server's order, so the result does not depend on this
      // machine's: the bytes 33 22 11 00, least significant first, give 0x00112233.
      const uint32_t pixel = lsbFirst ? uint32_t(in[0]) | uint32_t(in[1]) << 8 |
                                            uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24
                                      : uint32_t(in[3]) | uint32_t(in[2]) << 8 |
                                            uint32_t(in[1]) << 16 | uint32_t(in[0]) << 24;
      row[x] = channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8 |
               channel(pixel, visual->blue_mask);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// TimeUp passes here because it is the normal end of the settling time; the first wait, where it
// is a failure, is tested for it separately.
void checkBeforeScreenshot(Outcome outcome)
{
  if (outcome == Outcome::Closed)
    throw ToolError("the window was closed before the screenshot was taken");
  if (outcome == Outcome::Interrupted)
    throw ToolError("interrupted");
}

} // namespace

// The editor draws its first frame before it maps its window and shows it on exposure; the
// settling time lets exposures, redraw ticks and animations run their course before the capture.
void takeScreenshot(HostSession& session, const EditorOptions& options, PngOutput& png)
{
  harness::X11ParentWindow& window = session.parentWindow();
  const Outcome shown =
      session.serve(Clock::now() + kShowLimit,
                    [&] { return isViewable(window.Connection(), editorWindow(window)); });
  checkBeforeScreenshot(shown);
  if (shown == Outcome::TimeUp)
    throw ToolError("the editor's window did not show");
  // With no condition to end it, this wait runs its full time, 0.5 s unless the options give
  // another.
  checkBeforeScreenshot(
      session.serve(after(options.seconds.value_or(kScreenshotSettleSeconds)), {}));
  // The child is looked up anew, since the topmost one may have changed during the settling time.
  const Surface image = captureWindow(window.Connection(), editorWindow(window));
  png.commit(image.get());
  std::printf("screenshot: %s (%d x %d pixels)\n", options.screenshot->c_str(),
              cairo_image_surface_get_width(image.get()),
              cairo_image_surface_get_height(image.get()));
}

} // namespace tovrel
