// A drawing surface measured in points at a whole-number pixel scale, so that every image is
// drawn natively at each density from the same point coordinates.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace artwork
{

class Canvas
{
public:
  // widthPt x heightPt points, scale pixels per point; starts fully transparent.
  Canvas(int widthPt, int heightPt, int scale);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* Cr() const { return mCr; }
  cairo_surface_t* Surface() const { return mSurface; }
  int Scale() const { return mScale; }
  int WidthPt() const { return mWidthPt; }
  int HeightPt() const { return mHeightPt; }

  // Writes the surface as PNG; false on any failure.
  bool WritePng(const std::string& path) const;

private:
  int mWidthPt;
  int mHeightPt;
  int mScale;
  cairo_surface_t* mSurface;
  cairo_t* mCr;
};

// A strip of `frames` frames of frameW x frameH points stacked vertically; draw(cr, i) paints
// frame i (1-based) with the origin at the frame's top-left corner, clipped to the frame.
void DrawStrip(Canvas& canvas, int frameW, int frameH, int frames,
               const std::function<void(cairo_t*, int)>& draw);

} // namespace artwork
