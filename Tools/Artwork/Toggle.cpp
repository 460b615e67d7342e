// The two-position bat-handle toggle: frame 1 with the lever thrown left (off), frame 2 thrown
// right (on). The recess it is mounted in belongs to the background.
#include "Artwork.h"
#include "Shapes.h"

#include <cmath>

namespace artwork
{
namespace
{

constexpr Point kC{kToggleFrame.w / 2.0, kToggleFrame.h / 2.0};
constexpr double kNutR = 10.0;
constexpr double kLeverLength = 19.5;

void Nut(cairo_t* cr)
{
  CircleShadow(cr, {kC.x + 1.0, kC.y + 1.8}, kNutR, 3.0, 0.7);
  // Hexagon across flats of 2 x kNutR x cos 30.
  cairo_new_path(cr);
  for (int k = 0; k < 6; ++k)
  {
    const Point p = Polar(kC, Radians(30.0 + 60.0 * k), kNutR);
    if (k == 0)
      cairo_move_to(cr, p.x, p.y);
    else
      cairo_line_to(cr, p.x, p.y);
  }
  cairo_close_path(cr);
  cairo_pattern_t* steel =
      cairo_pattern_create_linear(kC.x - kNutR, kC.y - kNutR, kC.x + kNutR, kC.y + kNutR);
  AddStop(steel, 0.0, Hex(0xe4e6ea));
  AddStop(steel, 0.45, Hex(0x9a9da3));
  AddStop(steel, 1.0, Hex(0x44464b));
  cairo_set_source(cr, steel);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(steel);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  // Threaded bushing and its dark bore.
  cairo_pattern_t* bush =
      cairo_pattern_create_linear(kC.x - 6.5, kC.y - 6.5, kC.x + 6.5, kC.y + 6.5);
  AddStop(bush, 0.0, Hex(0x6d7076));
  AddStop(bush, 1.0, Hex(0xd5d7db));
  cairo_arc(cr, kC.x, kC.y, 6.3, 0, 2 * kPi);
  cairo_set_source(cr, bush);
  cairo_fill(cr);
  cairo_pattern_destroy(bush);
  cairo_arc(cr, kC.x, kC.y, 4.2, 0, 2 * kPi);
  SetColour(cr, Hex(0x08090a));
  cairo_fill(cr);
}

// The lever as seen from the front, thrown toward side (-1 left, +1 right): it widens from the
// bore to a ball tip and is lit from above.
void LeverPath(cairo_t* cr, double side, double dx, double dy)
{
  const double x0 = kC.x + dx, y0 = kC.y + dy;
  const double tipX = x0 + side * kLeverLength;
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0 - 2.4);
  cairo_line_to(cr, tipX, y0 - 3.6);
  cairo_line_to(cr, tipX, y0 + 3.6);
  cairo_line_to(cr, x0, y0 + 2.4);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, tipX, y0, 4.6, 0, 2 * kPi);
}

void Lever(cairo_t* cr, double side)
{
  // Shadow falls down and right of the lever.
  for (int k = 3; k >= 1; --k)
  {
    LeverPath(cr, side, 1.2 + 0.5 * k, 2.2 + 0.6 * k);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
    cairo_fill(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  LeverPath(cr, side, 0, 0);
  cairo_pattern_t* chrome = cairo_pattern_create_linear(0, kC.y - 4.6, 0, kC.y + 4.6);
  AddStop(chrome, 0.0, Hex(0xfafbfc));
  AddStop(chrome, 0.35, Hex(0xc3c6cb));
  AddStop(chrome, 0.65, Hex(0x74777d));
  AddStop(chrome, 1.0, Hex(0x9da0a6));
  cairo_set_source(cr, chrome);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(chrome);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  // Specular spot on the ball.
  const double tipX = kC.x + side * kLeverLength;
  cairo_pattern_t* spot =
      cairo_pattern_create_radial(tipX - 1.4, kC.y - 1.8, 0, tipX - 1.4, kC.y - 1.8, 2.6);
  cairo_pattern_add_color_stop_rgba(spot, 0.0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(spot, 1.0, 1, 1, 1, 0.0);
  cairo_arc(cr, tipX - 1.4, kC.y - 1.8, 2.6, 0, 2 * kPi);
  cairo_set_source(cr, spot);
  cairo_fill(cr);
  cairo_pattern_destroy(spot);
}

} // namespace

void PaintToggle(cairo_t* cr, int frame, int)
{
  Nut(cr);
  Lever(cr, frame == 2 ? 1.0 : -1.0);
}

} // namespace artwork
