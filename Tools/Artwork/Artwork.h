// The six panel images: what each frame shows, and the table that names and sizes them.
#pragma once

#include "Geometry.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace artwork
{

// Each painter draws one frame in points with the origin at the frame's top-left corner;
// `frame` is 1-based, `scale` the pixels per point of the target (for pixel-fine grain).
using FramePainter = void (*)(cairo_t* cr, int frame, int scale);

void PaintBackground(cairo_t* cr, int frame, int scale);
void PaintKnob(cairo_t* cr, int frame, int scale);
void PaintToggle(cairo_t* cr, int frame, int scale);
void PaintOversampling(cairo_t* cr, int frame, int scale);
void PaintMeterFace(cairo_t* cr, int frame, int scale);
void PaintNeedle(cairo_t* cr, int frame, int scale);

struct ImageInfo
{
  const char* name; // the file name at scale 1
  Size frame;       // points
  int frames;
  FramePainter paint;
};

const std::vector<ImageInfo>& Images();

// "KNOB.png" at scale 1, "KNOB@2x.png" at scale 2.
std::string FileName(const ImageInfo& info, int scale);

} // namespace artwork
