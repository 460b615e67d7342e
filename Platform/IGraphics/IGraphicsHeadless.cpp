/*
 * Stands in for a platform window by storing what it is asked in members. The density kept by
 * SetPlatformScreenScale reaches the UI through OpenWindow, after which the caller's Tick passes
 * dirty areas from IsDirty to Draw.
 */
#include "IGraphicsHeadless.h"

namespace iplug
{
namespace igraphics
{

IGraphicsHeadless::IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphicsCairo(dlg, w, h, fps, scale)
{
}

void* IGraphicsHeadless::OpenWindow(void* pParent)
{
  mParent = pParent;
  mWindowOpen = true;
  OnViewInitialized(mPlatformScreenScale);
  return this;
}

void IGraphicsHeadless::CloseWindow()
{
  mWindowOpen = false;
  mParent = nullptr;
}

void IGraphicsHeadless::HideMouseCursor(bool hide, bool lock)
{
  mCursorHidden = hide;
  // Lock defaults to true, so a plain HideMouseCursor(false) must still clear it: false && true
  // gives false.
  mCursorLocked = hide && lock;
}

void IGraphicsHeadless::MoveMouseCursor(float x, float y)
{
  mCursorX = x;
  mCursorY = y;
}

void IGraphicsHeadless::PlatformResize(bool parentHasResized)
{
  mNPlatformResizes++;
  mLastParentHasResized = parentHasResized;
}

void IGraphicsHeadless::SetPlatformScreenScale(float scale)
{
  mPlatformScreenScale = scale;
  // While closed, the scale is only stored and waits for the next OpenWindow.
  if (mWindowOpen)
    SetScreenScale(scale);
}

bool IGraphicsHeadless::Tick(IRECTList* pDrawnAreas)
{
  IRECTList areas;
  const bool dirty = IsDirty(areas);
  if (dirty)
    Draw(areas);
  if (pDrawnAreas)
    *pDrawnAreas = areas;
  return dirty;
}

} // namespace igraphics
} // namespace iplug
