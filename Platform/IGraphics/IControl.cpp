/*
 * Stores a control's values and state and passes changes on. Edits by the user go through SetDirty
 * with its action flag and reach the delegate, the peers and the action callable; changes from the
 * plug-in side use SetDirty(false), which only asks for a redraw and so sends nothing back. Before
 * attachment the delegate and graphics pointers are null, and steps that need them are skipped. A
 * value index out of range reads as unbound or 0 and is ignored on writing.
 */
#include "IControl.h"

#include <algorithm>

#include "IGraphics.h"
#include "IGraphicsEditorDelegate.h"

namespace iplug
{
namespace igraphics
{

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  mVals.push_back({paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> params,
                   IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  // An empty list leaves the control without values, so GetValue then returns 0.
  for (int idx : params)
    mVals.push_back({idx, 0.0});
}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}

void IControl::OnMouseUp(float, float, const IMouseMod&) {}

void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  SetValueToDefault(kNoValIdx);
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = true;
  // Repeated mouse-over events cost no redraw; just the change of the flag does.
  if (!wasOver)
    SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = false;
  if (wasOver)
    SetDirty(false);
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].idx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].idx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int paramIdx = GetParamIdx(valIdx);
  if (paramIdx == kNoParameter || !mDelegate)
    return nullptr;
  return mDelegate->GetParam(paramIdx);
}

double IControl::GetValue(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.0;
}

void IControl::SetValue(double value, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].value = value;
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // During a drag the user's value wins; a value coming back from the plug-in side would otherwise
  // pull the control away from the pointer.
  if (mGraphics && mGraphics->ControlIsCaptured(this))
    return;
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  // The test sees the value before it is limited: with 1.0 stored, an input of 1.2 differs, is cut
  // back to 1.0 by SetDirty and is still reported as an edit.
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  // A value without a parameter keeps what it has, yet the edit is reported and the action still
  // runs.
  ForValIdx(valIdx,
            [&](int v)
            {
              if (const IParam* pParam = GetParam(v))
                SetValue(pParam->GetDefault(true), v);
            });
  SetDirty(true, valIdx);
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  // Limiting comes first so that the delegate, the peers and the action all see the value in
  // range.
  if (triggerAction)
    ForValIdx(valIdx, [&](int v) { SetValue(std::clamp(GetValue(v), 0.0, 1.0), v); });

  mDirty = true;

  if (!triggerAction)
    return;

  ForValIdx(valIdx,
            [&](int v)
            {
              const int paramIdx = GetParamIdx(v);
              if (paramIdx == kNoParameter)
                return;
              if (mDelegate)
                mDelegate->SendParameterValueFromUI(paramIdx, GetValue(v));
              if (mGraphics)
                mGraphics->UpdatePeers(this, v);
            });

  // Runs once per edit, not once per value, and also for a control bound to no parameter.
  if (mActionFunc)
    mActionFunc(this);
}

void IControl::Animate()
{
  // A copy, so that the function may replace or clear itself while it runs.
  if (IAnimationFunction func = mAnimationFunc)
    func(this);
}

void IControl::SetRECT(const IRECT& bounds)
{
  if (bounds == mRECT)
    return;
  // The old area must be marked before mRECT is overwritten, or the control's former image would
  // stay on screen; the dirty flag covers the new place.
  if (mGraphics)
    mGraphics->MarkAreaForRedraw(mRECT);
  mRECT = bounds;
  mDirty = true;
}

void IControl::Hide(bool hide)
{
  if (hide != mHide)
  {
    mHide = hide;
    SetDirty(false);
  }
}

void IControl::SetDisabled(bool disabled)
{
  if (disabled != mDisabled)
  {
    mDisabled = disabled;
    SetDirty(false);
  }
}

} // namespace igraphics
} // namespace iplug
