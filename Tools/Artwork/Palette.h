// The panel's colours. One light source for everything: above and to the left of the panel.
#pragma once

#include <cairo.h>

namespace artwork
{

struct Colour
{
  double r;
  double g;
  double b;
};

constexpr Colour Hex(unsigned rgb)
{
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

inline void SetColour(cairo_t* cr, Colour c, double alpha = 1.0)
{
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

inline void AddStop(cairo_pattern_t* p, double at, Colour c, double alpha = 1.0)
{
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

inline Colour Mix(Colour a, Colour b, double t)
{
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Faceplate: dark anodised grey with a slight blue cast.
constexpr Colour kPanelTop = Hex(0x34363b);
constexpr Colour kPanelBottom = Hex(0x222326);
constexpr Colour kRecess = Hex(0x121315);
// Silk-screened lettering and scales on the faceplate.
constexpr Colour kInk = Hex(0xe9e4d8);
constexpr Colour kInkDim = Hex(0xa7a398);
// The warm glow of lit lamps.
constexpr Colour kAmber = Hex(0xffb347);
constexpr Colour kAmberDeep = Hex(0xe07a12);
// Meter face, lit and unlit.
constexpr Colour kFaceLitCentre = Hex(0xfff4d6);
constexpr Colour kFaceLitEdge = Hex(0xd9bd80);
constexpr Colour kFaceDarkCentre = Hex(0x5e5a50);
constexpr Colour kFaceDarkEdge = Hex(0x39362f);
constexpr Colour kFaceInk = Hex(0x1d1b18);
constexpr Colour kFaceRed = Hex(0xc23a26);

} // namespace artwork
