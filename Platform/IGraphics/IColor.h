#pragma once

#include <algorithm>
#include <cmath>

namespace iplug
{
namespace igraphics
{

// A colour with straight (not premultiplied) alpha; each channel 0 to 255. A plain value, usable
// on any thread.
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  constexpr bool operator==(const IColor& rhs) const
  {
    return A == rhs.A && R == rhs.R && G == rhs.G && B == rhs.B;
  }
  constexpr bool operator!=(const IColor& rhs) const { return !(*this == rhs); }

  // The same colour with its alpha multiplied by opacity (0 to 1), for fading.
  IColor WithOpacity(float opacity) const
  {
    const float o = std::clamp(opacity, 0.f, 1.f);
    return IColor(static_cast<int>(std::lround(A * o)), R, G, B);
  }
};

constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
constexpr IColor COLOR_BLACK(255, 0, 0, 0);
constexpr IColor COLOR_WHITE(255, 255, 255, 255);

} // namespace igraphics
} // namespace iplug
