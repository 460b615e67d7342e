#include "IBSwitchControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

namespace
{

// A little above 1, so that rounding in the steps of a many-state switch still reaches its last
// state before it wraps.
constexpr double kWrapAbove = 1.001;

} // namespace

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRECT::MakeXYWH(x, y, static_cast<float>(bitmap.FrameWidth()),
                               static_cast<float>(bitmap.FrameHeight())),
               paramIdx),
      IBitmapBase(bitmap)
{
  AttachIControl(this);
  SetMouseDblAsSingleClick(true);
}

int IBSwitchControl::NStates() const
{
  // A strip of one frame (or none) still switches between off and on.
  return std::max(2, GetBitmap().N());
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  double value = GetValue() + 1.0 / static_cast<double>(NStates() - 1);
  if (value > kWrapAbove)
    value = 0.0;
  SetValue(value);
  SetDirty(true);
}

void IBSwitchControl::OnMouseUp(float, float, const IMouseMod&)
{
  SetDirty(false);
}

void IBSwitchControl::Draw(IGraphics& g)
{
  DrawBitmap(g);
}

void IBSwitchControl::OnRescale()
{
  if (IGraphics* pGraphics = GetUI())
    ReloadBitmap(*pGraphics);
}

} // namespace igraphics
} // namespace iplug
