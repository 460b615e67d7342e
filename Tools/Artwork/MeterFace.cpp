// The meter face behind its window: frame 1 unlit (the compressor is bypassed), frame 2
// backlit. Its scale reads gain reduction in dB, each mark where the needle stands for the
// linear gain that reduction leaves.
#include "Artwork.h"
#include "MeterScale.h"
#include "Shapes.h"
#include "Text.h"

namespace artwork
{
namespace
{

constexpr double kW = kMeterFrame.w;
constexpr double kH = kMeterFrame.h;
constexpr Point kP = kPivotOnFace;

struct Inks
{
  Colour ink;
  Colour red;
  double inkAlpha;
};

void Paper(cairo_t* cr, bool lit)
{
  cairo_pattern_t* paper = cairo_pattern_create_radial(kP.x, kP.y - 50, 8, kP.x, kP.y - 40, 190);
  AddStop(paper, 0.0, lit ? kFaceLitCentre : kFaceDarkCentre);
  AddStop(paper, 1.0, lit ? kFaceLitEdge : kFaceDarkEdge);
  cairo_rectangle(cr, 0, 0, kW, kH);
  cairo_set_source(cr, paper);
  cairo_fill(cr);
  cairo_pattern_destroy(paper);
}

void Arc(cairo_t* cr, double r, double v0, double v1)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, kP.x, kP.y, r, NeedleAngle(v0) - kPi / 2, NeedleAngle(v1) - kPi / 2);
}

void Scale(cairo_t* cr, const Inks& k)
{
  const double R = kScaleRadius;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

  // Heavy compression is printed red: a band along the outside of the arc.
  Arc(cr, R + 2.2, 0.0, GainOf(kMeterRedFromDb));
  SetColour(cr, k.red, k.inkAlpha);
  cairo_set_line_width(cr, 4.4);
  cairo_stroke(cr);

  Arc(cr, R, 0.0, 1.0);
  SetColour(cr, k.ink, k.inkAlpha);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  Arc(cr, R - 3.0, GainOf(kMeterRedFromDb), 1.0);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  SetFont(cr, Weight::Medium, 10.0);
  const double cap = CapHeight(cr);
  auto tick = [&](double v, bool major, const char* label, bool red)
  {
    const double a = NeedleAngle(v);
    const Point p0 = Polar(kP, a, R - (major ? 3.0 : 0.0));
    const Point p1 = Polar(kP, a, R + (major ? 8.5 : 5.0));
    cairo_move_to(cr, p0.x, p0.y);
    cairo_line_to(cr, p1.x, p1.y);
    SetColour(cr, red ? k.red : k.ink, k.inkAlpha);
    cairo_set_line_width(cr, major ? 1.4 : 0.9);
    cairo_stroke(cr);
    if (label)
    {
      const Point t = Polar(kP, a, R + 16.0);
      ShowText(cr, label, t.x, t.y + cap / 2.0, Align::Centre);
    }
  };
  for (const auto& m : kMeterMarks)
    tick(GainOf(m.reductionDb), m.label != nullptr, m.label, m.reductionDb >= kMeterRedFromDb);
  // The left end: no gain left at all.
  SetFont(cr, Weight::Medium, 12.0);
  tick(0.0, true, "\u221e", true);
}

void Legends(cairo_t* cr, const Inks& k, bool lit)
{
  SetColour(cr, k.ink, k.inkAlpha);
  SetFont(cr, Weight::Medium, 15.0);
  ShowText(cr, "dB", kP.x, 78, Align::Centre);
  SetFont(cr, Weight::Medium, 7.4);
  ShowText(cr, "GAIN REDUCTION", kP.x, 93, Align::Centre, 1.6);
  SetFont(cr, Weight::Regular, 7.0);
  SetColour(cr, k.ink, k.inkAlpha * 0.75);
  ShowText(cr, "Tovrel", 16, kH - 12, Align::Left, 0.6);
  ShowText(cr, "GR", kW - 16, kH - 12, Align::Right, 1.0);
  if (!lit)
  {
    // Quietly printed, readable only once the lamp is off.
    SetFont(cr, Weight::Bold, 8.0);
    SetColour(cr, Hex(0x7a2a1c), 0.85);
    ShowText(cr, "BYPASSED", kP.x, 112, Align::Centre, 2.4);
  }
}

// The face sits behind a window: the bezel shades its top and sides, and the glass catches a
// faint reflection of the light above-left.
void Window(cairo_t* cr)
{
  cairo_pattern_t* top = cairo_pattern_create_linear(0, 0, 0, 14);
  cairo_pattern_add_color_stop_rgba(top, 0.0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(top, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, top);
  cairo_paint(cr);
  cairo_pattern_destroy(top);
  for (int side = 0; side < 2; ++side)
  {
    const double x0 = side == 0 ? 0 : kW;
    const double x1 = side == 0 ? 9 : kW - 9;
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }

  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, kW * 0.62, 0);
  cairo_line_to(cr, kW * 0.38, kH);
  cairo_line_to(cr, 0, kH);
  cairo_close_path(cr);
  cairo_pattern_t* glare = cairo_pattern_create_linear(0, 0, kW * 0.5, kH * 0.6);
  cairo_pattern_add_color_stop_rgba(glare, 0.0, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(glare, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, glare);
  cairo_fill(cr);
  cairo_pattern_destroy(glare);

  cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

} // namespace

void PaintMeterFace(cairo_t* cr, int frame, int)
{
  const bool lit = frame == 2;
  const Inks inks = lit ? Inks{kFaceInk, kFaceRed, 1.0}
                        : Inks{Mix(kFaceDarkCentre, kFaceInk, 0.7), Hex(0x6a2c20), 1.0};
  Paper(cr, lit);
  Scale(cr, inks);
  Legends(cr, inks, lit);
  PivotCover(cr, kP);
  Window(cr);
}

} // namespace artwork
