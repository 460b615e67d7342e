/*
 * Turns a drag on the panel's corner into calls of IGraphics::Resize, and keeps the handle in that
 * corner at a constant size on screen. The press position is stored on mouse-down and serves as
 * the fixed reference for the whole drag in Scale mode. The base class's mouse-over flag decides
 * when the cursor is swapped and given back, so the overrides must read it before they call the
 * base.
 */
#include "ICornerResizerControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IPlugUtilities.h"

namespace iplug
{
namespace igraphics
{

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size,
                                             const IColor& color, const IColor& mouseOverColor,
                                             const IColor& dragColor)
    : IControl(IRECT::MakeXYWH(graphicsBounds.R - size, graphicsBounds.B - size, size, size)),
      mInitialGraphicsBounds(graphicsBounds), mSize(size), mColor(color),
      mMouseOverColor(mouseOverColor), mDragColor(dragColor)
{
}

const IColor& ICornerResizerControl::GetCurrentColor() const
{
  if (mDragging)
    return mDragColor;
  return GetMouseIsOver() ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  const IRECT& r = GetRECT();
  // The right angle sits in the panel's corner.
  g.FillTriangle(GetCurrentColor(), r.L, r.B, r.R, r.B, r.R, r.T);
}

void ICornerResizerControl::PlaceInCorner()
{
  IGraphics* pGraphics = GetUI();
  if (!pGraphics)
    return;
  const float drawScale = pGraphics->GetDrawScale();
  // Dividing cancels the draw scale: a size of 20 at scale 2 gives 10 panel points, which again
  // cover 20 on screen. A scale of 0 leaves the size undivided.
  const float side = drawScale > 0.f ? mSize / drawScale : mSize;
  const IRECT bounds = pGraphics->GetBounds();
  SetTargetAndDrawRECTs(IRECT(bounds.R - side, bounds.B - side, bounds.R, bounds.B));
}

void ICornerResizerControl::OnResize()
{
  PlaceInCorner();
}

void ICornerResizerControl::OnRescale()
{
  PlaceInCorner();
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  mDragging = true;
  mPressX = x;
  mPressY = y;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  IGraphics* pGraphics = GetUI();
  if (!pGraphics || !mDragging)
    return;
  if (pGraphics->GetResizerMode() == EUIResizerMode::Scale)
  {
    // The press lies inside the handle in the bottom-right corner, so it is never at 0.
    if (!(mPressX > 0.f) || !(mPressY > 0.f))
      return;
    // Multiplying by the current scale turns the pointer into screen points, so the result does
    // not depend on the scale already reached. With the press at 590 and the pointer at screen
    // position 885, x is 590 at scale 1.5 and gives 1.5 again; without the factor it would fall
    // back to 1.
    const float drawScale = pGraphics->GetDrawScale();
    const float scaleX = x * drawScale / mPressX;
    const float scaleY = y * drawScale / mPressY;
    // Taking the smaller ratio keeps the panel's proportions and lets the axis that was dragged
    // less decide: 1.5 across and 1.2 down give 1.2.
    const float scale =
        std::clamp(std::min(scaleX, scaleY), pGraphics->GetMinScale(), pGraphics->GetMaxScale());
    pGraphics->Resize(pGraphics->Width(), pGraphics->Height(), scale, true);
  }
  else
  {
    // The fraction is cut off before rounding, so 640.7 becomes 640 and not 641.
    pGraphics->Resize(RoundToInt(std::trunc(x)), RoundToInt(std::trunc(y)),
                      pGraphics->GetDrawScale(), true);
  }
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  // Cleared before the context is checked, so the drag ends even without one.
  mDragging = false;
  IGraphics* pGraphics = GetUI();
  if (!pGraphics)
    return;
  // The images follow the screen's density, which the window may have changed with its size.
  pGraphics->ForAllControlsFunc([](IControl& control) { control.OnRescale(); });
  pGraphics->SetAllControlsDirty();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (IGraphics* pGraphics = GetUI())
    pGraphics->Resize(static_cast<int>(mInitialGraphicsBounds.W()),
                      static_cast<int>(mInitialGraphicsBounds.H()), 1.f, true);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Saved only on entry. A later mouse-over would store the resize shape itself as the previous
  // cursor, and leaving could not restore the old one.
  if (!GetMouseIsOver())
  {
    if (IGraphics* pGraphics = GetUI())
      mPreviousCursor = pGraphics->SetMouseCursor(ECursor::SIZENWSE);
  }
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (GetMouseIsOver())
  {
    if (IGraphics* pGraphics = GetUI())
      pGraphics->SetMouseCursor(mPreviousCursor);
  }
  IControl::OnMouseOut();
}

} // namespace igraphics
} // namespace iplug
