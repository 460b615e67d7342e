// The faceplate: brushed dark metal with the silk-screened lettering and knob scales, the
// window the meter sits behind, and the recesses the switches are mounted in.
#include "Artwork.h"
#include "KnobScales.h"
#include "Noise.h"
#include "Shapes.h"
#include "Text.h"

#include <cmath>

namespace artwork
{
namespace
{

constexpr double kW = kPanel.w;
constexpr double kH = kPanel.h;

void Plate(cairo_t* cr, int scale)
{
  cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, kH);
  AddStop(base, 0.0, kPanelTop);
  AddStop(base, 1.0, kPanelBottom);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);

  // Brushed grain: every pixel row a touch lighter or darker, with long faint streaks.
  Noise noise(0x70e1);
  const double px = 1.0 / scale;
  for (int row = 0; row < kPanel.h * scale; ++row)
  {
    const double y = row * px;
    const double g = noise.Signed();
    cairo_rectangle(cr, 0, y, kW, px);
    if (g > 0)
      cairo_set_source_rgba(cr, 1, 1, 1, 0.022 * g);
    else
      cairo_set_source_rgba(cr, 0, 0, 0, -0.05 * g);
    cairo_fill(cr);
    if (noise.Next() < 0.35)
    {
      const double x0 = noise.Next() * kW;
      const double len = 40 + noise.Next() * 220;
      cairo_rectangle(cr, x0, y, len, px);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.018 * noise.Next());
      cairo_fill(cr);
    }
  }

  // Sheen from the light above-left.
  cairo_pattern_t* sheen = cairo_pattern_create_radial(60, -40, 0, 60, -40, 620);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.075);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);

  // Chamfered edge: lit top and left, shaded bottom and right, stopping short of the corner
  // where the resize handle lives.
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_move_to(cr, 0.5, kH - 0.5);
  cairo_line_to(cr, 0.5, 0.5);
  cairo_line_to(cr, kW - 0.5, 0.5);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_move_to(cr, kW - 0.5, 1.0);
  cairo_line_to(cr, kW - 0.5, kH - kResizeCorner);
  cairo_move_to(cr, 1.0, kH - 0.5);
  cairo_line_to(cr, kW - kResizeCorner, kH - 0.5);
  cairo_stroke(cr);
}

void Header(cairo_t* cr)
{
  const double baseline = 28.5;
  SetFont(cr, Weight::Bold, 21);
  const double nameW = TextWidth(cr, "Tovrel", 0.3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  ShowText(cr, "Tovrel", 28, baseline + 0.8, Align::Left, 0.3);
  SetColour(cr, kInk);
  ShowText(cr, "Tovrel", 28, baseline, Align::Left, 0.3);

  SetFont(cr, Weight::Medium, 7.5);
  SetColour(cr, kInkDim);
  ShowText(cr, "COMPRESSOR", 28 + nameW + 9, baseline, Align::Left, 2.0);

  // A small amber rule ties the maker's name to the lamp colour of the panel.
  SetFont(cr, Weight::Medium, 12);
  const double makerW = TextWidth(cr, "Quillmere", 0.8);
  SetColour(cr, kAmber, 0.9);
  cairo_rectangle(cr, kW - 28 - makerW - 12, baseline - 5.5, 6, 1.6);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  ShowText(cr, "Quillmere", kW - 28, baseline + 0.8, Align::Right, 0.8);
  SetColour(cr, kInk);
  ShowText(cr, "Quillmere", kW - 28, baseline, Align::Right, 0.8);
}

// Lettering with a faint drop shadow, as silk-screen on metal catches the light.
void Label(cairo_t* cr, const char* text, double x, double y, Align align, double tracking,
           Colour colour)
{
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  ShowText(cr, text, x, y + 0.6, align, tracking);
  SetColour(cr, colour);
  ShowText(cr, text, x, y, align, tracking);
}

void PrintKnobScale(cairo_t* cr, const KnobScale& scale)
{
  const Point c = KnobCentre(scale.knob);
  const double arcR = 37.5;

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, 0.8);
  SetColour(cr, kInkDim, 0.7);
  cairo_arc(cr, c.x, c.y, arcR, KnobAngle(0) - kPi / 2, KnobAngle(1) - kPi / 2);
  cairo_stroke(cr);

  SetFont(cr, Weight::Regular, 7.6);
  const double cap = CapHeight(cr);
  for (const auto& m : scale.marks)
  {
    const double a = KnobAngle(scale.Normalised(m.value));
    const bool major = m.label != nullptr;
    const Point p0 = Polar(c, a, arcR - 0.4);
    const Point p1 = Polar(c, a, arcR + (major ? 5.5 : 3.2));
    cairo_move_to(cr, p0.x, p0.y);
    cairo_line_to(cr, p1.x, p1.y);
    cairo_set_line_width(cr, major ? 1.2 : 0.8);
    SetColour(cr, major ? kInk : kInkDim);
    cairo_stroke(cr);
    if (!major)
      continue;
    // Numbers sit on a circle; the horizontal extent of the text pushes them out a little more
    // at the sides, where the text's width lies along the radius.
    const double w = TextWidth(cr, m.label);
    const double r = arcR + 11.5 + std::fabs(std::sin(a)) * (w / 2.0 - 2.0);
    const Point t = Polar(c, a, r);
    Label(cr, m.label, t.x, t.y + cap / 2.0, Align::Centre, 0.0, kInk);
  }

  SetFont(cr, Weight::Medium, 7.0);
  SetColour(cr, kInkDim);
  ShowText(cr, scale.unit, c.x, c.y + 47.5, Align::Centre, 0.6);

  SetFont(cr, Weight::Bold, 10.5);
  Label(cr, scale.title, c.x, c.y + 67.0, Align::Centre, 1.8, kInk);
}

// A two-position toggle's mounting recess with its title below and the meaning of each lever
// position above its end.
void ToggleMount(cairo_t* cr, Point at, const char* title, const char* left, const char* right)
{
  Recess(cr, at.x, at.y, kToggleFrame.w, kToggleFrame.h, 6, 1.8);
  // A satin mounting plate inside the recess, so the lever's shadow has something to fall on.
  const double in = 2.5;
  RoundedRect(cr, at.x + in, at.y + in, kToggleFrame.w - 2 * in, kToggleFrame.h - 2 * in, 4);
  cairo_pattern_t* plate = cairo_pattern_create_linear(0, at.y, 0, at.y + kToggleFrame.h);
  AddStop(plate, 0.0, Hex(0x3b3d42));
  AddStop(plate, 1.0, Hex(0x232427));
  cairo_set_source(cr, plate);
  cairo_fill(cr);
  cairo_pattern_destroy(plate);
  RoundedRect(cr, at.x + in + 0.5, at.y + in + 0.5, kToggleFrame.w - 2 * in - 1,
              kToggleFrame.h - 2 * in - 1, 3.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  const double cx = at.x + kToggleFrame.w / 2.0;
  SetFont(cr, Weight::Medium, 7.2);
  Label(cr, left, cx - 19, at.y - 6, Align::Centre, 1.0, kInkDim);
  Label(cr, right, cx + 19, at.y - 6, Align::Centre, 1.0, kInkDim);
  SetFont(cr, Weight::Bold, 10.5);
  Label(cr, title, cx, at.y + kToggleFrame.h + 17, Align::Centre, 1.8, kInk);
}

void MeterWindow(cairo_t* cr)
{
  const double x = kMeterAt.x, y = kMeterAt.y;
  const double w = kMeterFrame.w, h = kMeterFrame.h;
  // A raised frame around the window, then the window's own bevel.
  RectShadow(cr, x - 6, y - 5, w + 12, h + 11, 6, 2.5, 0.5);
  RoundedRect(cr, x - 6, y - 6, w + 12, h + 12, 6);
  cairo_pattern_t* rim = cairo_pattern_create_linear(0, y - 6, 0, y + h + 6);
  AddStop(rim, 0.0, Hex(0x4a4c52));
  AddStop(rim, 1.0, Hex(0x1e1f22));
  cairo_set_source(cr, rim);
  cairo_fill(cr);
  RoundedRect(cr, x - 5.5, y - 5.5, w + 11, h + 11, 5.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  Recess(cr, x, y, w, h, 2, 2.0);
}

} // namespace

void PaintBackground(cairo_t* cr, int, int scale)
{
  Plate(cr, scale);
  Header(cr);

  Screw(cr, {13, 13}, 4.6, 18);
  Screw(cr, {kW - 13, 13}, 4.6, 63);
  Screw(cr, {13, kH - 30}, 4.6, 41);
  Screw(cr, {kW - 13, kH - 30}, 4.6, 7);

  MeterWindow(cr);
  Recess(cr, kOversamplingAt.x, kOversamplingAt.y, kOversamplingFrame.w, kOversamplingFrame.h, 5,
         1.8);

  for (const auto& s : KnobScales())
    PrintKnobScale(cr, s);

  ToggleMount(cr, kSidechainAt, "SIDECHAIN", "INT", "EXT");
  ToggleMount(cr, kBypassAt, "BYPASS", "ON", "OFF");
}

} // namespace artwork
