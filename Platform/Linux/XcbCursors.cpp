#include "XcbCursors.h"

#include <X11/cursorfont.h>

#include <cstring>

namespace iplug
{
namespace igraphics
{

xcb_cursor_t XcbCursors::ForShape(ECursor shape)
{
  if (shape == ECursor::ARROW)
    return XCB_CURSOR_NONE;
  if (mResize == XCB_CURSOR_NONE)
  {
    static constexpr char kFontName[] = "cursor";
    mCursorFont = xcb_generate_id(mConnection);
    xcb_open_font(mConnection, mCursorFont, std::strlen(kFontName), kFontName);
    // In the cursor font each shape's mask is the glyph after it; black on white, as X draws
    // its standard pointers.
    mResize = xcb_generate_id(mConnection);
    xcb_create_glyph_cursor(mConnection, mResize, mCursorFont, mCursorFont, XC_bottom_right_corner,
                            XC_bottom_right_corner + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  }
  return mResize;
}

xcb_cursor_t XcbCursors::Invisible()
{
  if (mInvisible == XCB_CURSOR_NONE)
  {
    // A 1 x 1 bitmap cleared to 0 as both shape and mask: nothing of the pointer is drawn.
    const xcb_pixmap_t pixmap = xcb_generate_id(mConnection);
    xcb_create_pixmap(mConnection, 1, pixmap, mRoot, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(mConnection);
    const uint32_t foreground = 0;
    xcb_create_gc(mConnection, gc, pixmap, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(mConnection, pixmap, gc, 1, &all);
    mInvisible = xcb_generate_id(mConnection);
    xcb_create_cursor(mConnection, mInvisible, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(mConnection, gc);
    xcb_free_pixmap(mConnection, pixmap);
  }
  return mInvisible;
}

void XcbCursors::Free()
{
  if (mResize != XCB_CURSOR_NONE)
    xcb_free_cursor(mConnection, mResize);
  if (mInvisible != XCB_CURSOR_NONE)
    xcb_free_cursor(mConnection, mInvisible);
  if (mCursorFont != XCB_NONE)
    xcb_close_font(mConnection, mCursorFont);
  mResize = XCB_CURSOR_NONE;
  mInvisible = XCB_CURSOR_NONE;
  mCursorFont = XCB_NONE;
}

} // namespace igraphics
} // namespace iplug
