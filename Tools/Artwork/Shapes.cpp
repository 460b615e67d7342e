/*
 * Supplies the building blocks the artwork is drawn from: a rounded outline, soft shadows, a
 * sunken recess, the needle's pivot cover and a screw head. RoundedRect only lays down a path for
 * the caller to fill, stroke or clip, while the others paint at once. Shadows are ordinary fills,
 * so they must be drawn before the shape that casts them. The painting functions leave their own
 * source, and some their line width, set on the context, so callers choose theirs afterwards.
 */
#include "Shapes.h"

#include <cmath>

namespace artwork
{

// Four quarter arcs, clockwise from the top right; cairo_arc joins each to the last with a
// straight line, which makes the sides. The new sub-path stops a line being drawn from an earlier
// point. r should be at most half the shorter side, or the arcs overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void CircleShadow(cairo_t* cr, Point c, double r, double spread, double alpha)
{
  // Full strength holds out to here, then fades to nothing at r + spread: r 32.5 with spread 4.5
  // fades from 30.25 to 37. The clamp keeps the radius from going negative when the spread exceeds
  // twice r.
  const double inner = std::fmax(0.0, r - spread / 2);
  cairo_pattern_t* p = cairo_pattern_create_radial(c.x, c.y, inner, c.x, c.y, r + spread);
  cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.45, 0, 0, 0, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, c.x, c.y, r + spread, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void RectShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread,
                double alpha)
{
  const int steps = 8;
  // Imitates a blur with eight nested rectangles, largest first. The outer rim gets one faint
  // layer and the middle all eight, which build up to a little less than alpha: 0.6 gives about
  // 0.46.
  for (int i = steps; i >= 1; --i)
  {
    const double grow = spread * i / steps;
    RoundedRect(cr, x - grow, y - grow, w + 2 * grow, h + 2 * grow, r + grow);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
    cairo_fill(cr);
  }
}

void Recess(cairo_t* cr, double x, double y, double w, double h, double r, double lip)
{
  // Lit lower lip and shaded upper wall: a diagonal gradient over the bevel ring.
  cairo_pattern_t* bevel = cairo_pattern_create_linear(x, y - lip, x + w * 0.25, y + h + lip);
  cairo_pattern_add_color_stop_rgba(bevel, 0.0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(bevel, 0.55, 0, 0, 0, 0.25);
  cairo_pattern_add_color_stop_rgba(bevel, 1.0, 1, 1, 1, 0.16);
  // Covers the opening as well as the lip around it; the opaque floor painted next leaves only the
  // ring visible.
  RoundedRect(cr, x - lip, y - lip, w + 2 * lip, h + 2 * lip, r + lip);
  cairo_set_source(cr, bevel);
  cairo_fill(cr);
  cairo_pattern_destroy(bevel);

  // The floor.
  RoundedRect(cr, x, y, w, h, r);
  SetColour(cr, kRecess);
  cairo_fill(cr);

  // Shadow cast by the upper wall onto the floor.
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  // The shadow is at most 6 points deep, or half the height of a shallow recess. Below that the
  // gradient stays transparent, so painting the whole clip leaves the rest of the floor alone.
  cairo_pattern_t* wall = cairo_pattern_create_linear(0, y, 0, y + std::fmin(6.0, h / 2));
  cairo_pattern_add_color_stop_rgba(wall, 0.0, 0, 0, 0, 0.7);
  cairo_pattern_add_color_stop_rgba(wall, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, wall);
  cairo_paint(cr);
  cairo_pattern_destroy(wall);
  cairo_restore(cr);
}

void PivotCover(cairo_t* cr, Point pivot)
{
  const double r = kPivotCoverRadius;
  cairo_pattern_t* body = cairo_pattern_create_linear(0, pivot.y - r, 0, pivot.y + r);
  AddStop(body, 0.0, Hex(0x3a3b3e));
  AddStop(body, 0.5, Hex(0x1a1b1d));
  AddStop(body, 1.0, Hex(0x0c0c0d));
  cairo_arc(cr, pivot.x, pivot.y, r, 0, 2 * kPi);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // A lit rim along the top of the dome.
  cairo_arc(cr, pivot.x, pivot.y, r - 0.6, Radians(200), Radians(340));
  // Cairo's angles run clockwise from the right because y points down, so the arc from 200 to 340
  // degrees passes over the top.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void Screw(cairo_t* cr, Point c, double r, double slotDeg)
{
  CircleShadow(cr, {c.x + 0.6, c.y + 1.0}, r, 2.0, 0.6);

  cairo_pattern_t* head = cairo_pattern_create_linear(c.x - r, c.y - r, c.x + r, c.y + r);
  AddStop(head, 0.0, Hex(0xc9cbcf));
  AddStop(head, 0.5, Hex(0x8a8d92));
  AddStop(head, 1.0, Hex(0x4b4d52));
  cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
  cairo_set_source(cr, head);
  cairo_fill(cr);
  cairo_pattern_destroy(head);

  cairo_arc(cr, c.x, c.y, r - 0.35, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);

  // Cross slot: a dark cut with a lit lower edge.
  cairo_save(cr);
  // With the origin at the centre, both bars of the cross can be drawn as horizontal lines and
  // turned into place.
  cairo_translate(cr, c.x, c.y);
  cairo_rotate(cr, Radians(slotDeg));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < 2; ++k)
  {
    // Keeps the quarter turn of the second bar from leaking out of its pass.
    cairo_save(cr);
    cairo_rotate(cr, k * kPi / 2);
    // The light copy goes first, 0.45 to one side, and the dark cut covers all but its edge. The
    // offset is in the turned axes, so the lit edge rotates with the slot.
    cairo_move_to(cr, -r * 0.62, 0.45);
    cairo_line_to(cr, r * 0.62, 0.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_move_to(cr, -r * 0.62, 0);
    cairo_line_to(cr, r * 0.62, 0);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.06, 0.9);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

} // namespace artwork
