/*
 * Owns a cairo image surface with its context, and paints strips of frames onto it. The context is
 * scaled once at construction, so painters work in points at any pixel density.
 */
#include "Canvas.h"

#include "Text.h"

namespace artwork
{

Canvas::Canvas(int widthPt, int heightPt, int scale)
    : mWidthPt(widthPt), mHeightPt(heightPt), mScale(scale),
      mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPt * scale, heightPt * scale)),
      mCr(cairo_create(mSurface))
{
  cairo_scale(mCr, scale, scale);
  ApplyTextOptions(mCr);
}

Canvas::~Canvas()
{
  cairo_destroy(mCr);
  cairo_surface_destroy(mSurface);
}

bool Canvas::WritePng(const std::string& path) const
{
  cairo_surface_flush(mSurface);
  // Cairo keeps the first error in the context's status, so an earlier failed drawing call also
  // makes this return false.
  return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS &&
         cairo_status(mCr) == CAIRO_STATUS_SUCCESS &&
         cairo_surface_write_to_png(mSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void DrawStrip(Canvas& canvas, int frameW, int frameH, int frames,
               const std::function<void(cairo_t*, int)>& draw)
{
  cairo_t* cr = canvas.Cr();
  for (int i = 1; i <= frames; ++i)
  {
    // Save and restore keep each frame's offset and clip from carrying over into the next.
    cairo_save(cr);
    cairo_translate(cr, 0, double((i - 1) * frameH));
    cairo_rectangle(cr, 0, 0, frameW, frameH);
    cairo_clip(cr);
    draw(cr, i);
    cairo_restore(cr);
  }
}

} // namespace artwork
