#include "IPlugVST3View.h"

#include <cmath>
#include <cstring>

#include "IGraphics.h"
#include "IPlugUtilities.h"
#include "IPlugVST3.h"

using namespace Steinberg;

namespace iplug
{

IPlugVST3View::IPlugVST3View(IPlugVST3& owner) : mOwner(owner)
{
  mOwner.addRef();
}

IPlugVST3View::~IPlugVST3View()
{
  // A host that releases the view without removing it first still gets the editor closed.
  if (mAttached)
    mOwner.CloseEditorInView(this);
  if (mFrame)
  {
    mFrame.reset();
    mOwner.OnViewFrameChanged(this, nullptr);
  }
  mOwner.OnViewDestroyed(this);
  mOwner.release();
}

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::attached(void* parent, FIDString type)
{
  if (mAttached || isPlatformTypeSupported(type) != kResultTrue || !mOwner.HasUI())
    return kResultFalse;
  if (!mOwner.OpenEditorInView(this, parent))
    return kResultFalse;
  mAttached = true;
  if (mScaleFactor > 0.f)
    mOwner.GetUI()->SetScreenScale(mScaleFactor);
  return kResultOk;
}

tresult IPlugVST3View::removed()
{
  if (!mAttached)
    return kResultFalse;
  mAttached = false;
  mOwner.CloseEditorInView(this);
  return kResultOk;
}

tresult IPlugVST3View::onWheel(float)
{
  // The editor's window receives its own input events.
  return kResultFalse;
}

tresult IPlugVST3View::onKeyDown(char16, int16, int16)
{
  return kResultFalse;
}

tresult IPlugVST3View::onKeyUp(char16, int16, int16)
{
  return kResultFalse;
}

tresult IPlugVST3View::getSize(ViewRect* size)
{
  if (!size)
    return kInvalidArgument;
  // Linux hosts size views in physical pixels: points x draw scale x the content scale.
  const float screenScale = mScaleFactor > 0.f ? mScaleFactor : 1.f;
  int width = RoundToInt(mOwner.GetEditorWidth() * screenScale);
  int height = RoundToInt(mOwner.GetEditorHeight() * screenScale);
  if (const igraphics::IGraphics* pGraphics = mOwner.GetUI())
  {
    width = RoundToInt(pGraphics->WindowWidth() * pGraphics->GetScreenScale());
    height = RoundToInt(pGraphics->WindowHeight() * pGraphics->GetScreenScale());
  }
  else
  {
    // The size the next opening will take: the remembered one, when it is complete.
    int lastWidth = mOwner.GetLastWidth();
    int lastHeight = mOwner.GetLastHeight();
    const float lastScale = mOwner.GetLastScale();
    if (lastWidth != 0 && lastHeight != 0 && std::isfinite(lastScale) && lastScale > 0.f)
    {
      mOwner.ConstrainEditorResize(lastWidth, lastHeight);
      width = RoundToInt(lastWidth * lastScale * screenScale);
      height = RoundToInt(lastHeight * lastScale * screenScale);
    }
  }
  *size = ViewRect{0, 0, width, height};
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize)
{
  // The view only ever takes the size the editor asked for; nothing to follow here.
  return newSize ? kResultOk : kInvalidArgument;
}

tresult IPlugVST3View::onFocus(TBool)
{
  return kResultOk;
}

tresult IPlugVST3View::setFrame(IPlugFrame* frame)
{
  mFrame = IPtr<IPlugFrame>(frame);
  mOwner.OnViewFrameChanged(this, frame);
  return kResultOk;
}

tresult IPlugVST3View::canResize()
{
  return mOwner.HasUI() && mOwner.GetHostResizeEnabled() ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect)
{
  if (!rect)
    return kInvalidArgument;
  int width = rect->getWidth();
  int height = rect->getHeight();
  mOwner.ConstrainEditorResize(width, height);
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
  return kResultTrue;
}

tresult IPlugVST3View::setContentScaleFactor(ScaleFactor factor)
{
  if (!igraphics::IGraphics::LimitScreenScale(factor))
    return kResultFalse;
  mScaleFactor = factor;
  igraphics::IGraphics* pGraphics = mAttached ? mOwner.GetUI() : nullptr;
  if (!pGraphics || pGraphics->GetScreenScale() == factor)
    return kResultOk;
  pGraphics->SetScreenScale(factor);
  // The window has grown or shrunk in pixels; the host's view follows only when asked, as for
  // a resize from the corner handle.
  ResizeView(pGraphics->WindowWidth(), pGraphics->WindowHeight());
  return kResultOk;
}

bool IPlugVST3View::ResizeView(int width, int height)
{
  if (!mFrame)
    return false;
  // The editor asks in screen points; the host's frame counts physical pixels.
  const igraphics::IGraphics* pGraphics = mOwner.GetUI();
  const float screenScale = pGraphics ? pGraphics->GetScreenScale() : 1.f;
  ViewRect rect{0, 0, RoundToInt(width * screenScale), RoundToInt(height * screenScale)};
  return mFrame->resizeView(this, &rect) == kResultOk;
}

tresult IPlugVST3View::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IPlugView, IPlugViewContentScaleSupport>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace iplug
