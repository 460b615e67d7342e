#include "IKnobControlBase.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction,
                                   double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDragValue = GetValue();
  // Held in place while hidden, so that a long drag never runs into the screen's edge.
  if (IGraphics* pGraphics = GetUI())
    pGraphics->HideMouseCursor(true, true);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (IGraphics* pGraphics = GetUI())
    pGraphics->HideMouseCursor(false);
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const double gearing = IsFineControl(mod) ? mGearing * kFineFactor : mGearing;
  const bool vertical = mDirection == EDirection::Vertical;
  const float size = vertical ? GetRECT().H() : GetRECT().W();
  if (size > 0.f && gearing > 0.0)
  {
    // Up and right turn the knob up; y grows downward.
    const double moved = vertical ? -static_cast<double>(dY) : static_cast<double>(dX);
    mMouseDragValue = std::clamp(mMouseDragValue + moved / (size * gearing), 0.0, 1.0);
  }
  SetValue(mMouseDragValue);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  const double step = IsFineControl(mod) ? kFineWheelStep : kWheelStep;
  SetValue(GetValue() + step * static_cast<double>(d));
  SetDirty(true);
}

} // namespace igraphics
} // namespace iplug
