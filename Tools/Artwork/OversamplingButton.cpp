// The wide illuminated push button for oversampling: frame 1 dark, frame 2 with its lamp and
// legend lit amber. It sits in a slot of the background, so its own edge stays inside the frame.
#include "Artwork.h"
#include "Shapes.h"
#include "Text.h"

namespace artwork
{
namespace
{

// Margin between the frame and the body on all four sides. At the left and right it holds the
// shadow's 1.5-point spread with half a point to spare.
constexpr double kInset = 2.0;
constexpr double kBx = kInset, kBy = kInset;
constexpr double kBw = kOversamplingFrame.w - 2 * kInset;
constexpr double kBh = kOversamplingFrame.h - 2 * kInset;
constexpr double kRadius = 3.5;
// Placed from the body's left edge and mid-height, so it follows any change to the inset or the
// frame size.
constexpr Point kLamp{kBx + 14.0, kBy + kBh / 2.0};

void Body(cairo_t* cr, bool lit)
{
  // Drawn before the face, which hides its middle. The 1-point shift down leaves most of the
  // visible shadow below the body.
  RectShadow(cr, kBx, kBy + 1.0, kBw, kBh, kRadius, 1.5, 0.6);
  RoundedRect(cr, kBx, kBy, kBw, kBh, kRadius);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, kBy, 0, kBy + kBh);
  AddStop(face, 0.0, lit ? Hex(0x4e4a44) : Hex(0x46484e));
  AddStop(face, 1.0, lit ? Hex(0x302d29) : Hex(0x2a2b2f));
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);

  // Lit top edge and shaded bottom edge of the cap.
  RoundedRect(cr, kBx + 0.5, kBy + 0.5, kBw - 1, kBh - 1, kRadius - 0.5);
  cairo_pattern_t* edge = cairo_pattern_create_linear(0, kBy, 0, kBy + kBh);
  cairo_pattern_add_color_stop_rgba(edge, 0.0, 1, 1, 1, 0.28);
  cairo_pattern_add_color_stop_rgba(edge, 0.5, 1, 1, 1, 0.04);
  cairo_pattern_add_color_stop_rgba(edge, 1.0, 0, 0, 0, 0.5);
  cairo_set_source(cr, edge);
  // The path was inset by half this width, so the outer side of the stroke falls exactly on the
  // body's outline.
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  if (lit)
  {
    // Light from the lamp spreading through the translucent cap.
    cairo_pattern_t* glow = cairo_pattern_create_radial(kBx + kBw / 2, kBy + kBh / 2, 4,
                                                        kBx + kBw / 2, kBy + kBh / 2, kBw / 2);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, kAmber.r, kAmber.g, kAmber.b, 0.12);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, kAmber.r, kAmber.g, kAmber.b, 0.0);
    // Inset by 1 point, the width of the edge stroke, so the glow tints the face without washing
    // over that edge. The gradient reaches zero at half the body's width, which is its left and
    // right ends.
    RoundedRect(cr, kBx + 1, kBy + 1, kBw - 2, kBh - 2, kRadius - 1);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
}

void Lamp(cairo_t* cr, bool lit)
{
  // The halo goes down first: the bezel and lens then cover its bright middle, and only the light
  // spilling past the 4.4-point bezel remains.
  if (lit)
  {
    cairo_pattern_t* halo =
        cairo_pattern_create_radial(kLamp.x, kLamp.y, 2.0, kLamp.x, kLamp.y, 9.0);
    cairo_pattern_add_color_stop_rgba(halo, 0.0, kAmber.r, kAmber.g, kAmber.b, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 1.0, kAmber.r, kAmber.g, kAmber.b, 0.0);
    cairo_arc(cr, kLamp.x, kLamp.y, 9.0, 0, 2 * kPi);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
  }
  // Bezel ring, then the lens.
  cairo_arc(cr, kLamp.x, kLamp.y, 4.4, 0, 2 * kPi);
  SetColour(cr, Hex(0x111214));
  cairo_fill(cr);
  // The lens disc of radius 3.5 leaves a 0.9-point dark ring of the bezel showing. The gradient's
  // small inner circle is moved up and left, toward the light, and must stay inside the outer
  // circle for the colours to cover the whole lens.
  cairo_pattern_t* lens =
      cairo_pattern_create_radial(kLamp.x - 0.8, kLamp.y - 1.0, 0.3, kLamp.x, kLamp.y, 3.5);
  if (lit)
  {
    AddStop(lens, 0.0, Hex(0xfff6d8));
    AddStop(lens, 0.45, kAmber);
    AddStop(lens, 1.0, kAmberDeep);
  }
  else
  {
    AddStop(lens, 0.0, Hex(0x7a5a3a));
    AddStop(lens, 0.5, Hex(0x4a3220));
    AddStop(lens, 1.0, Hex(0x2a1c12));
  }
  cairo_arc(cr, kLamp.x, kLamp.y, 3.5, 0, 2 * kPi);
  cairo_set_source(cr, lens);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);
}

void Legend(cairo_t* cr, bool lit)
{
  SetFont(cr, Weight::Medium, 10.5);
  // Text stands on its baseline and y grows downward, so half the capital height is added to
  // centre the letters. CapHeight is given only the context, so the font has to be set before this
  // call.
  const double baseline = kBy + kBh / 2.0 + CapHeight(cr) / 2.0;
  const double cx = kBx + kBw / 2.0 + 6.0;
  const double tracking = 2.6;
  if (lit)
  {
    // Strokes 3.6, 2.4 and 1.2 wide are laid over one another, so the glow builds up toward the
    // letters: one layer gives 0.09 alpha, all three about 0.25. The path is rebuilt on each pass
    // because cairo_stroke consumes it.
    for (int k = 3; k >= 1; --k)
    {
      TextPath(cr, "OVERSAMPLING", cx, baseline, Align::Centre, tracking);
      cairo_set_source_rgba(cr, kAmber.r, kAmber.g, kAmber.b, 0.09);
      cairo_set_line_width(cr, 1.2 * k);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    }
    SetColour(cr, Hex(0xffd592));
  }
  else
  {
    // A dark copy 0.7 points lower, drawn first so that the legend itself lies on top of it.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    ShowText(cr, "OVERSAMPLING", cx, baseline + 0.7, Align::Centre, tracking);
    SetColour(cr, Hex(0xc8c4b9));
  }
  ShowText(cr, "OVERSAMPLING", cx, baseline, Align::Centre, tracking);

  SetFont(cr, Weight::Regular, 8.5);
  if (lit)
    SetColour(cr, Hex(0xffc66e));
  else
    SetColour(cr, Hex(0x8d8a82));
  // Reuses the baseline worked out for the larger legend font, raised by half a point, and ends 10
  // points short of the body's right edge.
  ShowText(cr, "2\u00d7", kBx + kBw - 10.0, baseline - 0.5, Align::Right, 0.0);
}

} // namespace

// Any frame number other than 2 draws the dark state. The lamp and legend are painted over the
// body, so Body has to run first.
void PaintOversampling(cairo_t* cr, int frame, int)
{
  const bool lit = frame == 2;
  Body(cr, lit);
  Lamp(cr, lit);
  Legend(cr, lit);
}

} // namespace artwork
