#pragma once

#include <cstring>

#include "IColor.h"
#include "IGraphicsConstants.h"

namespace iplug
{
namespace igraphics
{

constexpr float DEFAULT_TEXT_SIZE = 14.f;
constexpr const char* DEFAULT_FONT = "Roboto-Regular";

// A text style: size in points (the font's em), colour, the name a font was registered under,
// placement in the text's box and rotation in degrees (clockwise) about the box's middle. A plain
// value, usable on any thread.
struct IText
{
  static constexpr int kMaxFontNameLen = 64;

  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = COLOR_BLACK;
  char mFont[kMaxFontNameLen] = {};
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;

  // A null or empty font name stands for the default font.
  IText(float size = DEFAULT_TEXT_SIZE, const IColor& color = COLOR_BLACK,
        const char* fontID = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f)
      : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign), mAngle(angle)
  {
    const char* name = (fontID && *fontID) ? fontID : DEFAULT_FONT;
    std::strncpy(mFont, name, kMaxFontNameLen - 1);
  }
};

// Roboto-Regular 14, black, centred both ways, not rotated.
inline const IText DEFAULT_TEXT{};

} // namespace igraphics
} // namespace iplug
