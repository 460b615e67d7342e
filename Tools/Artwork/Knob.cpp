// The knob: a fluted black skirt under a spun-aluminium cap, with a pointer across both. The
// flutes and the pointer turn with the value; the light and shadows stay where they are.
#include "Artwork.h"
#include "Noise.h"
#include "Shapes.h"

#include <cmath>

namespace artwork
{
namespace
{

constexpr Point kC{kKnobFrame.w / 2.0, kKnobFrame.h / 2.0};
constexpr double kSkirtR = 32.5;
constexpr double kCapR = 25.0;
constexpr int kFlutes = 40;
// Direction the light comes from, as a knob angle (above-left).
constexpr double kLightAngle = -kPi / 4;

void Skirt(cairo_t* cr, double angle)
{
  cairo_pattern_t* body =
      cairo_pattern_create_linear(kC.x - kSkirtR, kC.y - kSkirtR, kC.x + kSkirtR, kC.y + kSkirtR);
  AddStop(body, 0.0, Hex(0x5a5c62));
  AddStop(body, 0.5, Hex(0x2c2d31));
  AddStop(body, 1.0, Hex(0x141517));
  cairo_arc(cr, kC.x, kC.y, kSkirtR, 0, 2 * kPi);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  // Flutes: a lit ridge and a dark groove each, brighter where they face the light.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (int k = 0; k < kFlutes; ++k)
  {
    const double a = angle + k * 2 * kPi / kFlutes;
    const double facing = std::cos(a - kLightAngle);
    const Point r0 = Polar(kC, a, kCapR + 1.8);
    const Point r1 = Polar(kC, a, kSkirtR - 0.4);
    cairo_move_to(cr, r0.x, r0.y);
    cairo_line_to(cr, r1.x, r1.y);
    cairo_set_line_width(cr, 1.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.22 * std::fmax(0.0, facing));
    cairo_stroke(cr);
    const double g = a + kPi / kFlutes;
    const Point g0 = Polar(kC, g, kCapR + 1.8);
    const Point g1 = Polar(kC, g, kSkirtR - 0.4);
    cairo_move_to(cr, g0.x, g0.y);
    cairo_line_to(cr, g1.x, g1.y);
    cairo_set_line_width(cr, 1.1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_stroke(cr);
  }

  // Rim: lit top-left, dark bottom-right.
  cairo_pattern_t* rim =
      cairo_pattern_create_linear(kC.x - kSkirtR, kC.y - kSkirtR, kC.x + kSkirtR, kC.y + kSkirtR);
  cairo_pattern_add_color_stop_rgba(rim, 0.0, 1, 1, 1, 0.45);
  cairo_pattern_add_color_stop_rgba(rim, 0.5, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(rim, 1.0, 0, 0, 0, 0.6);
  cairo_arc(cr, kC.x, kC.y, kSkirtR - 0.5, 0, 2 * kPi);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
}

// Brightness of spun metal at an angle around its centre: the circular grain catches the light
// where the radius points toward or away from it.
double Spun(double a)
{
  return 0.60 + 0.16 * std::cos(2 * (a - kLightAngle)) + 0.10 * std::cos(a - kLightAngle);
}

void Cap(cairo_t* cr, int scale)
{
  // Shadow the cap casts on the skirt.
  CircleShadow(cr, {kC.x + 0.8, kC.y + 1.4}, kCapR, 3.0, 0.55);

  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  const int sectors = 72;
  const double centre = Spun(kLightAngle + kPi / 4);
  for (int s = 0; s < sectors; ++s)
  {
    const double a0 = s * 2 * kPi / sectors;
    const double a1 = (s + 1) * 2 * kPi / sectors;
    const Point p0 = Polar(kC, a0, kCapR + 0.5);
    const Point p1 = Polar(kC, a1, kCapR + 0.5);
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, kC.x, kC.y);
    cairo_mesh_pattern_line_to(mesh, p0.x, p0.y);
    cairo_mesh_pattern_line_to(mesh, p1.x, p1.y);
    cairo_mesh_pattern_line_to(mesh, kC.x, kC.y);
    const double b0 = Spun(a0), b1 = Spun(a1);
    cairo_mesh_pattern_set_corner_color_rgb(mesh, 0, centre, centre, centre * 1.02);
    cairo_mesh_pattern_set_corner_color_rgb(mesh, 1, b0, b0, b0 * 1.02);
    cairo_mesh_pattern_set_corner_color_rgb(mesh, 2, b1, b1, b1 * 1.02);
    cairo_mesh_pattern_set_corner_color_rgb(mesh, 3, centre, centre, centre * 1.02);
    cairo_mesh_pattern_end_patch(mesh);
  }
  cairo_arc(cr, kC.x, kC.y, kCapR, 0, 2 * kPi);
  cairo_set_source(cr, mesh);
  cairo_fill(cr);
  cairo_pattern_destroy(mesh);

  // Fine concentric turning marks, one per pixel ring; the same in every frame.
  Noise noise(0xca9);
  const double px = 1.0 / scale;
  cairo_set_line_width(cr, px);
  for (double r = 1.5; r < kCapR - 0.5; r += px)
  {
    const double g = noise.Signed();
    if (g > 0)
      cairo_set_source_rgba(cr, 1, 1, 1, 0.10 * g);
    else
      cairo_set_source_rgba(cr, 0, 0, 0, -0.10 * g);
    cairo_arc(cr, kC.x, kC.y, r, 0, 2 * kPi);
    cairo_stroke(cr);
  }

  // Soft overall fall-off toward the bottom-right, and the chamfer at the cap's edge.
  cairo_pattern_t* shade =
      cairo_pattern_create_linear(kC.x - kCapR, kC.y - kCapR, kC.x + kCapR, kC.y + kCapR);
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0, 0.28);
  cairo_arc(cr, kC.x, kC.y, kCapR, 0, 2 * kPi);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);

  cairo_pattern_t* edge =
      cairo_pattern_create_linear(kC.x - kCapR, kC.y - kCapR, kC.x + kCapR, kC.y + kCapR);
  cairo_pattern_add_color_stop_rgba(edge, 0.0, 1, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgba(edge, 0.5, 1, 1, 1, 0.15);
  cairo_pattern_add_color_stop_rgba(edge, 1.0, 0, 0, 0, 0.55);
  cairo_arc(cr, kC.x, kC.y, kCapR - 0.45, 0, 2 * kPi);
  cairo_set_source(cr, edge);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_pattern_destroy(edge);
}

void Pointer(cairo_t* cr, double angle)
{
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // On the cap: an engraved groove, dark with a lit lower lip.
  const Point g0 = Polar(kC, angle, 7.5);
  const Point g1 = Polar(kC, angle, kCapR - 3.0);
  cairo_move_to(cr, g0.x + 0.35, g0.y + 0.55);
  cairo_line_to(cr, g1.x + 0.35, g1.y + 0.55);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  cairo_move_to(cr, g0.x, g0.y);
  cairo_line_to(cr, g1.x, g1.y);
  SetColour(cr, Hex(0x17181a));
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);

  // On the skirt: a white line that reads against the scale.
  const Point s0 = Polar(kC, angle, kCapR + 2.2);
  const Point s1 = Polar(kC, angle, kSkirtR - 1.2);
  cairo_move_to(cr, s0.x, s0.y);
  cairo_line_to(cr, s1.x, s1.y);
  SetColour(cr, Hex(0xf4f1e8));
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

} // namespace

void PaintKnob(cairo_t* cr, int frame, int scale)
{
  const double angle = KnobAngle(FrameValue(frame, kKnobFrames));
  CircleShadow(cr, {kC.x + 1.8, kC.y + 3.0}, kSkirtR, 4.5, 0.75);
  Skirt(cr, angle);
  Cap(cr, scale);
  Pointer(cr, angle);
}

} // namespace artwork
