// Lettering: Roboto at a size in points, with optional letter spacing (tracking), placed by its
// baseline. Hinting is off so that text sits at the same point positions at every scale.
#pragma once

#include "Fonts.h"

#include <cairo.h>

#include <string>

namespace artwork
{

enum class Align
{
  Left,
  Centre,
  Right
};

void ApplyTextOptions(cairo_t* cr);
void SetFont(cairo_t* cr, Weight weight, double sizePt);

// Advance width of text in the current font, with `tracking` points added between glyphs.
double TextWidth(cairo_t* cr, const std::string& text, double tracking = 0.0);

// Height of a capital letter of the current font, for centring labels optically.
double CapHeight(cairo_t* cr);

// Adds the outline of text to the current path, x placed by `align`, y the baseline.
void TextPath(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double tracking = 0.0);

// Fills text with the current source.
void ShowText(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double tracking = 0.0);

} // namespace artwork
