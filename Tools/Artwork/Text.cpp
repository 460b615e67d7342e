/*
 * Lays out, measures and draws text as cairo glyph arrays, so that tracking can be added between
 * glyphs. TextPath and ShowText both take the left edge from the measured width and lay the glyphs
 * out from there, so an outline and a fill of the same text coincide. The font is state of the
 * context, so SetFont must come before any measuring or drawing.
 */
#include "Text.h"

#include <vector>

namespace artwork
{
namespace
{

// Glyphs of text laid out from (x, y) with tracking; empty on failure.
std::vector<cairo_glyph_t> Layout(cairo_t* cr, const std::string& text, double x, double y,
                                  double tracking)
{
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  std::vector<cairo_glyph_t> out;
  // The length passed is in bytes of UTF-8, while count comes back in glyphs. The null array makes
  // cairo allocate one, hence the free below.
  if (cairo_scaled_font_text_to_glyphs(font, x, y, text.c_str(), int(text.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return out;
  out.assign(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  for (int i = 0; i < count; ++i)
    out[size_t(i)].x += tracking * i;
  return out;
}

// With x = 100 and a width of 40, text starts at 100, 80 or 60 for left, centre or right.
double StartX(cairo_t* cr, const std::string& text, double x, Align align, double tracking)
{
  const double w = TextWidth(cr, text, tracking);
  switch (align)
  {
  case Align::Left:
    return x;
  case Align::Centre:
    return x - w / 2.0;
  case Align::Right:
    return x - w;
  }
  return x;
}

} // namespace

void ApplyTextOptions(cairo_t* cr)
{
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  // The context holds its own copy of the options by now.
  cairo_font_options_destroy(options);
}

void SetFont(cairo_t* cr, Weight weight, double sizePt)
{
  cairo_set_font_face(cr, Face(weight));
  cairo_set_font_size(cr, sizePt);
}

double TextWidth(cairo_t* cr, const std::string& text, double tracking)
{
  const auto glyphs = Layout(cr, text, 0.0, 0.0, 0.0);
  // For no glyphs, size() - 1 below would wrap around. Three glyphs with tracking 2 add 2 x 2 = 4,
  // matching Layout's shifts of 0, 2 and 4.
  if (glyphs.empty())
    return 0.0;
  cairo_text_extents_t ext;
  cairo_glyph_extents(cr, glyphs.data(), int(glyphs.size()), &ext);
  return ext.x_advance + tracking * double(glyphs.size() - 1);
}

double CapHeight(cairo_t* cr)
{
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "H", &ext);
  // Cairo's y axis points down, so the top of the H has a negative bearing.
  return -ext.y_bearing;
}

void TextPath(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double tracking)
{
  const auto glyphs = Layout(cr, text, StartX(cr, text, x, align, tracking), y, tracking);
  if (!glyphs.empty())
    cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
}

void ShowText(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double tracking)
{
  const auto glyphs = Layout(cr, text, StartX(cr, text, x, align, tracking), y, tracking);
  if (!glyphs.empty())
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
}

} // namespace artwork
