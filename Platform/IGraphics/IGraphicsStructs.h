#pragma once

#include "IBitmap.h"
#include "IColor.h"
#include "IGraphicsConstants.h"
#include "IRECT.h"
#include "IText.h"

namespace iplug
{
namespace igraphics
{

// How a drawing is composited, and with what weight (opacity, 0 to 1). A plain value.
struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  IBlend(EBlend method = EBlend::Default, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

// The mouse buttons and keyboard modifiers of a mouse event: left and right button, Shift,
// Control, Alt. A plain value.
struct IMouseMod
{
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;

  IMouseMod(bool l = false, bool r = false, bool s = false, bool c = false, bool a = false)
      : L(l), R(r), S(s), C(c), A(a)
  {
  }
};

} // namespace igraphics
} // namespace iplug
