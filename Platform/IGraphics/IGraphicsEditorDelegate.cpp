/*
 * Ties the lifetime of the graphics context to the editor window and passes parameter values to
 * the controls. OpenWindow creates the context and applies the remembered size; CloseWindow stores
 * the size again and deletes the context. The saved state reads and writes the same three values,
 * from the context while one exists and otherwise from the remembered copies. Value updates reach
 * controls only while a context exists.
 */
#include "IGraphicsEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "IControl.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
  // The controls point back at this delegate, so the context goes while it is still whole;
  // through CloseWindow, so that a window that calls back into it while closing is guarded.
  CloseWindow();
}

IGraphics* IGEditorDelegate::CreateGraphics()
{
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics)
{
  if (mLayoutFunc && pGraphics)
    mLayoutFunc(pGraphics);
}

void* IGEditorDelegate::OpenWindow(void* pParent)
{
  if (!mGraphics)
    mGraphics.reset(CreateGraphics());
  if (!mGraphics)
    return nullptr;
  // Resizing comes before the window opens, so the context already has its remembered size by
  // then.
  if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
    mGraphics->Resize(mLastWidth, mLastHeight, mLastScale, true);
  void* pWindow = mGraphics->OpenWindow(pParent);
  // A context that did not open goes, so that the next opening starts afresh (with the run loop
  // the host may have offered since).
  if (!pWindow)
    mGraphics.reset();
  return pWindow;
}

void IGEditorDelegate::CloseWindow()
{
  if (mClosing || !mGraphics)
    return;
  mClosing = true;
  // A drag cut short by the closing still ends its gestures at the host.
  mGraphics->ReleaseMouseCapture();
  // OnUIClose runs while the context and its controls still exist, and the size must be read
  // before the reset below.
  OnUIClose();
  mLastWidth = mGraphics->Width();
  mLastHeight = mGraphics->Height();
  mLastScale = mGraphics->GetDrawScale();
  mGraphics->CloseWindow();
  mGraphics.reset();
  // Lowered only after the context is gone, so a call back into CloseWindow during its deletion
  // also returns early.
  mClosing = false;
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  const IParam* pParam = GetParam(paramIdx);
  if (mGraphics && pParam)
  {
    double v = normalized ? value : pParam->ToNormalized(value);
    // The check for not-a-number comes first because std::clamp would pass such a value through. A
    // value of 1.2 becomes 1.
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    mGraphics->ForAllControlsFunc(
        [&](IControl& control)
        {
          // The loop doesn't stop at a match, since one control may bind several of its values to
          // the same parameter.
          for (int valIdx = 0; valIdx < control.NVals(); valIdx++)
          {
            if (control.GetParamIdx(valIdx) == paramIdx)
              control.SetValueFromDelegate(v, valIdx);
          }
        });
  }
  // The base class gets the value and flag as they came in, not the limited v, and is called
  // without an editor too.
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

void IGEditorDelegate::SendAllParameterValuesToControls()
{
  if (!mGraphics)
    return;
  for (int i = 0; i < NParams(); i++)
    SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

void IGEditorDelegate::OnRestoreState()
{
  SendAllParameterValuesToControls();
}

void IGEditorDelegate::OnUIOpen()
{
  SendAllParameterValuesToControls();
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  const int32_t width = mGraphics ? mGraphics->Width() : mLastWidth;
  const int32_t height = mGraphics ? mGraphics->Height() : mLastHeight;
  const float scale = mGraphics ? mGraphics->GetDrawScale() : mLastScale;
  // The order and types must match UnserializeEditorState: three 4-byte values, 12 bytes in all.
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return true;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.f;
  // Each read starts where the last one ended, so a whole record at 20 returns 32.
  int pos = chunk.Get(&width, startPos);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);

  if (mGraphics)
  {
    // The remembered values aren't touched here, because CloseWindow will overwrite them from the
    // context.
    if (width != 0 && height != 0 && scale != 0.f)
      mGraphics->Resize(width, height, scale, true);
  }
  else
  {
    mLastWidth = width;
    mLastHeight = height;
    mLastScale = scale;
  }
  return pos;
}

void IGEditorDelegate::SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight)
{
  mMinWidth = minWidth;
  // std::clamp needs a minimum no greater than the maximum, so the maximum is raised if necessary:
  // 400 and 300 become 400 and 400.
  mMaxWidth = std::max(minWidth, maxWidth);
  mMinHeight = minHeight;
  mMaxHeight = std::max(minHeight, maxHeight);
}

void IGEditorDelegate::ConstrainEditorResize(int& w, int& h) const
{
  w = std::clamp(w, mMinWidth, mMaxWidth);
  h = std::clamp(h, mMinHeight, mMaxHeight);
}

bool IGEditorDelegate::EditorResizeFromUI(int, int, bool)
{
  return true;
}

bool IGEditorDelegate::PopupHostContextMenuForParam(int, float, float)
{
  return false;
}

} // namespace igraphics
} // namespace iplug
