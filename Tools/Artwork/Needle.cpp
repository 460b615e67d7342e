// The meter needle alone on a transparent ground: frame i shows the value (i - 1) / 60 at the
// angle the face's scale uses, pivoting at the bottom centre of the frame under the pivot cover.
#include "Artwork.h"
#include "Shapes.h"

#include <cmath>

namespace artwork
{
namespace
{

constexpr Point kP = kPivotInNeedle;

// A slender blade from the pivot to the tip, widest at the root.
void Blade(cairo_t* cr, double angle, double dx, double dy)
{
  const double root = 1.25, tip = 0.45;
  const double nx = std::cos(angle), ny = std::sin(angle); // across the blade
  const Point t = Polar(kP, angle, kNeedleLength);
  cairo_new_path(cr);
  cairo_move_to(cr, kP.x - nx * root + dx, kP.y - ny * root + dy);
  cairo_line_to(cr, t.x - nx * tip + dx, t.y - ny * tip + dy);
  cairo_line_to(cr, t.x + nx * tip + dx, t.y + ny * tip + dy);
  cairo_line_to(cr, kP.x + nx * root + dx, kP.y + ny * root + dy);
  cairo_close_path(cr);
}

} // namespace

void PaintNeedle(cairo_t* cr, int frame, int)
{
  const double angle = NeedleAngle(FrameValue(frame, kNeedleFrames));
  // The backlight throws a faint shadow of the needle onto the face.
  Blade(cr, angle, 1.2, 1.8);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
  cairo_fill(cr);
  Blade(cr, angle, 0, 0);
  SetColour(cr, Hex(0x141312));
  cairo_fill(cr);
  PivotCover(cr, kP);
}

} // namespace artwork
