/*
 * Keeps the editor's controls and moves layout, redraw, mouse and resource requests between them,
 * the delegate and the back end's virtual hooks. Controls sit in three owners (the list, the
 * corner handle, the bubbles), while the tag map, background, capture and hover fields are plain
 * pointers into those owners and must be cleared before what they point to is deleted. A redraw
 * tick calls IsDirty to collect areas and then Draw with them. A press captures one control, and
 * drags and the matching release go to it until the capture ends. Images and fonts are looked up
 * in caches first, then on disk.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>

#include "IBitmapControl.h"
#include "IBubbleControl.h"
#include "IControl.h"
#include "ICornerResizerControl.h"
#include "IGraphicsEditorDelegate.h"
#include "IPlugUtilities.h"
#include "ImageDecoder.h"
#include "WDL_MutexLock.h"

namespace iplug
{
namespace igraphics
{

namespace
{

// The extension of a file name without its dot; empty when it has none.
std::string Extension(const char* name)
{
  // A dot counts only after the last slash: "img/knob.png" gives "png", while "v1.2/knob" gives an
  // empty string because its dot belongs to the folder. A null name is treated as empty.
  const std::string s(name ? name : "");
  const size_t dot = s.find_last_of('.');
  const size_t slash = s.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return s.substr(dot + 1);
}

std::string LowerCase(std::string s)
{
  // The lambda takes unsigned char because std::tolower has undefined behaviour for negative
  // values, which a plain char can hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "<name without extension>@<scale>x<.extension>", the file name of a density variant.
std::string ScaleVariantName(const char* name, int scale)
{
  const std::string s(name);
  const size_t dot = s.find_last_of('.');
  const size_t slash = s.find_last_of('/');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = hasExt ? s.substr(0, dot) : s;
  const std::string ext = hasExt ? s.substr(dot) : std::string();
  WDL_String variant;
  variant.SetFormatted(0, "%s@%dx%s", base.c_str(), scale, ext.c_str());
  return variant.Get();
}

} // namespace

// The zoom limits are fixed here from the starting scale and do not follow later resizes: a start
// of 1.5 allows 0.75 to 3.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(&dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale), mMinScale(scale / 2.f),
      mMaxScale(scale * 2.f), mClock([] { return std::chrono::steady_clock::now(); })
{
}

// Deletes the controls while the fonts, the image cache and the other members still exist. Left to
// member destruction, the control list would go after them, as it is declared earlier.
IGraphics::~IGraphics()
{
  RemoveAllControls();
}

ECursor IGraphics::SetMouseCursor(ECursor cursorType)
{
  // Only records the shape; showing it is left to an override. The old shape is returned so that a
  // caller can put it back later.
  const ECursor previous = mCursorType;
  mCursorType = cursorType;
  return previous;
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame,
                           const IBlend* pBlend)
{
  if (!bitmap.IsValid())
    return;
  const int n = bitmap.N();
  // Frames count from 1. std::clamp needs its lower bound not to exceed its upper one, so a valid
  // bitmap must have at least one frame.
  frame = std::clamp(frame, 1, n);
  int srcX = 0;
  int srcY = 0;
  // The frames lie in one strip, side by side or stacked. In a horizontal strip 128 points wide
  // with 4 frames, frame 3 starts at 128 * 2 / 4 = 64.
  if (bitmap.GetFramesAreHorizontal())
    srcX = bitmap.W() * (frame - 1) / n;
  else
    srcY = bitmap.H() * (frame - 1) / n;
  const IRECT dest = bounds.GetCentredInside(static_cast<float>(bitmap.FrameWidth()),
                                             static_cast<float>(bitmap.FrameHeight()));
  DrawBitmap(bitmap, dest, srcX, srcY, pBlend);
}

// The delegate and context are set first so that the hooks can use them. The control is not yet in
// its owner at this point for list controls and bubbles, so work that needs it there belongs in
// OnAttached.
void IGraphics::PrepareControl(IControl* pControl)
{
  pControl->SetDelegate(*mDelegate);
  pControl->SetGraphics(this);
  pControl->OnInit();
  pControl->OnResize();
  pControl->OnRescale();
}

IControl* IGraphics::AttachControl(IControl* pControl, int ctrlTag, const char* group)
{
  if (!pControl)
    return nullptr;
  // Reusing a tag makes it point to the newest control; the earlier one stays in the list but is
  // no longer found by that tag.
  if (ctrlTag != kNoTag)
    mCtrlTags[ctrlTag] = pControl;
  // Tag and group are set before PrepareControl so that OnInit can already read them.
  pControl->SetTag(ctrlTag);
  pControl->SetGroup(group);
  PrepareControl(pControl);
  mControls.emplace_back(pControl);
  pControl->OnAttached();
  return pControl;
}

void IGraphics::AttachBackground(const char* fileName)
{
  IControl* pBG =
      new IBitmapControl(0.f, 0.f, LoadBitmap(fileName, 1, false), kNoParameter, EBlend::Default);
  PrepareControl(pBG);
  // The front of the list is drawn first and hit last, so the background lies beneath everything.
  // Controls already attached move up by one index for GetControl.
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(pBG));
  mBackground = pBG;
  pBG->OnAttached();
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  AttachBubbleControl(new IBubbleControl(text));
}

void IGraphics::AttachBubbleControl(IBubbleControl* pControl)
{
  if (!pControl)
    return;
  PrepareControl(pControl);
  mBubbleControls.emplace_back(pControl);
  pControl->OnAttached();
}

void IGraphics::AttachCornerResizer(IControl* pControl, EUIResizerMode sizeMode,
                                    bool layoutOnResize)
{
  if (!pControl)
    return;
  // The reset below deletes the previous handle, so capture and hover must let go of it first or
  // they would dangle.
  if (mCapturedControl == mCornerResizer.get())
    mCapturedControl = nullptr;
  if (mMouseOver == mCornerResizer.get())
    mMouseOver = nullptr;
  // The mode and layout flag are stored before the set-up hooks run, so the new handle can read
  // them from the context in OnInit.
  mGUISizeMode = sizeMode;
  mLayoutOnResize = layoutOnResize;
  mCornerResizer.reset(pControl);
  PrepareControl(pControl);
  pControl->OnAttached();
}

void IGraphics::AttachCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize,
                                    const IColor& color, const IColor& mouseOverColor,
                                    const IColor& dragColor, float size)
{
  AttachCornerResizer(
      new ICornerResizerControl(GetBounds(), size, color, mouseOverColor, dragColor), sizeMode,
      layoutOnResize);
}

void IGraphics::RemoveAllControls()
{
  // The plain pointers and the tag map are emptied before the owners, so nothing in the context
  // refers to a control that is being deleted.
  mCapturedControl = nullptr;
  mGestureParams.clear();
  mMouseOver = nullptr;
  mBackground = nullptr;
  mCtrlTags.clear();
  mBubbleControls.clear();
  mCornerResizer.reset();
  mControls.clear();
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int ctrlTag) const
{
  const auto it = mCtrlTags.find(ctrlTag);
  // Uses find rather than operator[], which would add a null entry for each unknown tag.
  return it == mCtrlTags.end() ? nullptr : it->second;
}

IBubbleControl* IGraphics::GetBubbleControl(int i) const
{
  return i >= 0 && i < NBubbleControls() ? mBubbleControls[static_cast<size_t>(i)].get() : nullptr;
}

void IGraphics::ForAllControlsFunc(const std::function<void(IControl&)>& func)
{
  // func must not attach or remove list controls or bubbles: changing a vector during its loop
  // invalidates the iterators.
  for (auto& pControl : mControls)
    func(*pControl);
  if (mCornerResizer)
    func(*mCornerResizer);
  for (auto& pBubble : mBubbleControls)
    func(*pBubble);
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControlsFunc([](IControl& control) { control.SetDirty(false); });
}

void IGraphics::UpdatePeers(IControl* pCaller, int callerValIdx)
{
  if (!pCaller)
    return;
  // Peers are matched by parameter index, so a value bound to no parameter has none. Without this
  // return, every unbound value would match every other.
  const int paramIdx = pCaller->GetParamIdx(callerValIdx);
  if (paramIdx == kNoParameter)
    return;
  const double value = pCaller->GetValue(callerValIdx);
  ForAllControlsFunc(
      [&](IControl& control)
      {
        // The caller is skipped as a whole, including any other value of its own bound to the same
        // parameter.
        if (&control == pCaller)
          return;
        for (int v = 0; v < control.NVals(); v++)
        {
          if (control.GetParamIdx(v) == paramIdx)
          {
            control.SetValue(value, v);
            control.SetDirty(false);
          }
        }
      });
}

void IGraphics::ShowBubbleControl(IControl* pCaller, float x, float y, const char* str,
                                  EDirection dir, IRECT minimumContentBounds)
{
  // Touches are not tracked on this platform, so every request goes to the first bubble.
  if (IBubbleControl* pBubble = GetBubbleControl(0))
    pBubble->ShowBubble(pCaller, x, y, str, dir, minimumContentBounds);
}

int IGraphics::WindowWidth() const
{
  // Leaves out the screen scale: a 600-point panel at draw scale 1.5 gives 900 whatever the
  // display density.
  return RoundToInt(static_cast<float>(mWidth) * mDrawScale);
}

int IGraphics::WindowHeight() const
{
  return RoundToInt(static_cast<float>(mHeight) * mDrawScale);
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  // The limits are applied before the comparison below, so a drag past a limit that lands on the
  // current size and scale does no work.
  mDelegate->ConstrainEditorResize(w, h);
  // NaN has to be caught before std::clamp, whose comparisons are all false for it and would let
  // it through into the draw scale.
  if (std::isnan(scale))
    scale = mDrawScale;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  if (w == mWidth && h == mHeight && scale == mDrawScale)
    return;

  // The new values must be stored first, because WindowWidth and WindowHeight compute from them in
  // the next call.
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;

  // The delegate is told before the window changes, and its answer tells the platform whether the
  // host has already resized its view. The back end's surface and the controls follow, so OnResize
  // sees the final size.
  PlatformResize(mDelegate->EditorResizeFromUI(WindowWidth(), WindowHeight(), needsPlatformResize));
  DrawResize();
  ForAllControlsFunc([](IControl& control) { control.OnResize(); });
  SetAllControlsDirty();
  if (mLayoutOnResize)
    mDelegate->LayoutUI(this);
}

bool IGraphics::LimitScreenScale(float& scale)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  // Among accepted values, 10 becomes 8 and 0.1 becomes 0.25.
  if (!(scale > 0.f) || std::isinf(scale))
    return false;
  scale = std::clamp(scale, kMinScreenScale, kMaxScreenScale);
  return true;
}

void IGraphics::SetScreenScale(float scale)
{
  // The parameter is a local copy, so the limited value is what gets stored. There is no early
  // return for an unchanged scale: a repeated report rescales and redraws everything again.
  if (!LimitScreenScale(scale))
    return;
  mScreenScale = scale;
  DrawResize();
  ForAllControlsFunc([](IControl& control) { control.OnRescale(); });
  SetAllControlsDirty();
}

void IGraphics::OnViewInitialized(float screenScale)
{
  // The scale comes before the layout so that images loaded there are chosen for the right
  // density, and OnUIOpen comes after it so that the controls it addresses exist. A refused scale
  // does not stop the layout.
  SetScreenScale(screenScale);
  mDelegate->LayoutUI(this);
  mDelegate->OnUIOpen();
  SetAllControlsDirty();
}

bool IGraphics::IsDirty(IRECTList& rects)
{
  // Animations run first, so a control they mark dirty, or an area they mark for redraw, is part
  // of this same tick rather than the next.
  ForAllControlsFunc([](IControl& control) { control.Animate(); });

  for (const IRECT& area : mPendingAreas)
    rects.Add(area);
  // Emptied once copied, so each marked area is reported for one tick only.
  mPendingAreas.Clear();

  ForAllControlsFunc(
      [&](IControl& control)
      {
        if (control.IsDirty())
        {
          // The control is marked clean as soon as its area is collected, so a caller that drops
          // the list loses that redraw.
          rects.Add(control.GetRECT());
          control.SetClean();
        }
      });
  return rects.Size() > 0;
}

void IGraphics::Draw(const IRECTList& rects)
{
  if (rects.Size() == 0)
    return;

  // Whole pixels, so that antialiased edges of a redrawn area blend with nothing stale.
  IRECTList areas;
  for (const IRECT& r : rects)
    areas.Add(r.GetPixelAligned(GetTotalScale()));

  // Clears the areas, which is why clean controls overlapping them must be drawn again as well,
  // not just the dirty ones.
  BeginFrame(areas);
  auto drawControl = [&](IControl& control)
  {
    // Tested against the pixel-aligned areas, so a control touched only by the rounding outwards
    // is also repainted.
    if (control.IsHidden() || !areas.Intersects(control.GetRECT()))
      return;
    PushClip(control.GetRECT());
    control.Draw(*this);
    PopClip();
  };
  for (auto& pControl : mControls)
    drawControl(*pControl);
  if (mCornerResizer)
    drawControl(*mCornerResizer);
  for (auto& pBubble : mBubbleControls)
    drawControl(*pBubble);
  EndFrame();
}

void IGraphics::MarkAreaForRedraw(const IRECT& area)
{
  mPendingAreas.Add(area);
}

void IGraphics::SetClock(Clock clock)
{
  // Calling an empty std::function throws, so an empty clock restores the steady one and Now can
  // always call mClock.
  if (clock)
    mClock = std::move(clock);
  else
    mClock = [] { return std::chrono::steady_clock::now(); };
}

IControl* IGraphics::GetMouseControl(float x, float y, bool mouseOver) const
{
  // The handle is tested before the hover switch and the list, so it reacts to the pointer even
  // with mouse-over events off.
  if (mCornerResizer && !mCornerResizer->IsHidden() && mCornerResizer->IsHit(x, y))
    return mCornerResizer.get();
  if (mouseOver && !mMouseOverEvents)
    return nullptr;
  // Walks backwards because later controls are drawn on top: where two overlap, the one attached
  // last is hit.
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
  {
    IControl* pControl = it->get();
    // The background is passed over for hovering only; a press can still reach it.
    if (mouseOver && pControl == mBackground)
      continue;
    if (pControl->IsHidden() || pControl->IsDisabled() || pControl->GetIgnoreMouse())
      continue;
    if (pControl->IsHit(x, y))
      return pControl;
  }
  return nullptr;
}

void IGraphics::BeginGestures(IControl* pControl)
{
  // Each index is remembered as its gesture opens, so EndGestures closes exactly those, even if
  // the control is bound to another parameter meanwhile.
  mGestureParams.clear();
  for (int v = 0; v < pControl->NVals(); v++)
  {
    const int paramIdx = pControl->GetParamIdx(v);
    if (paramIdx != kNoParameter)
    {
      mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
      mGestureParams.push_back(paramIdx);
    }
  }
}

void IGraphics::EndGestures()
{
  std::vector<int> params;
  // The list is swapped out before the delegate is called, so a nested call finds it empty and
  // cannot end a gesture twice.
  params.swap(mGestureParams);
  for (int paramIdx : params)
    mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::ReleaseMouseCapture()
{
  // The control's OnMouseUp is not called. The capture is dropped before the delegate hears of the
  // gesture ends, so a new press is possible from then on.
  mCapturedControl = nullptr;
  EndGestures();
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // One press at a time: a second button pressed during a drag is ignored.
  if (mCapturedControl)
    return;
  IControl* pControl = GetMouseControl(x, y, false);
  if (!pControl)
    return;
  // Returns before any capture, so a right press opens no gesture and its release finds no control
  // to go to. The menu is for the control's first value only.
  if (mod.R)
  {
    const int paramIdx = pControl->GetParamIdx(0);
    if (paramIdx != kNoParameter)
      mDelegate->PopupHostContextMenuForParam(paramIdx, x, y);
    return;
  }
  mCapturedControl = pControl;
  mCaptureButtons = IMouseMod(mod.L, mod.R);
  // Gestures open before the control acts, so a parameter change made in its OnMouseDown already
  // falls inside one.
  BeginGestures(pControl);
  pControl->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* pControl = mCapturedControl;
  if (!pControl)
    return;
  // Another button's release leaves the control the mouse. A press or release that names no
  // button matches any.
  const bool namesButton = mod.L || mod.R;
  const bool captureNamesButton = mCaptureButtons.L || mCaptureButtons.R;
  // After a left press, a release with only mod.R set matches nothing and the drag goes on; a
  // release with neither flag set ends it.
  const bool ownRelease = !namesButton || !captureNamesButton || (mod.L && mCaptureButtons.L) ||
                          (mod.R && mCaptureButtons.R);
  if (!ownRelease)
    return;
  // The control handles the release while its gestures are still open, so a final change is
  // reported inside them. The capture is dropped last, so ControlIsCaptured still holds during the
  // call.
  pControl->OnMouseUp(x, y, mod);
  EndGestures();
  mCapturedControl = nullptr;
  // The pointer may have been released over another control than the one it pressed.
  OnMouseOver(x, y, IMouseMod(false, false, mod.S, mod.C, mod.A));
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mCapturedControl)
    mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (mCapturedControl)
    return;
  IControl* pControl = GetMouseControl(x, y, false);
  if (!pControl)
    return;
  // OnMouseDown repeats the hit test and does the capture itself, so nothing may be captured
  // before this point or it would ignore the press.
  if (mod.R || pControl->GetMouseDblAsSingleClick())
  {
    OnMouseDown(x, y, mod);
    return;
  }
  mCapturedControl = pControl;
  mCaptureButtons = IMouseMod(mod.L, mod.R);
  // No gesture is opened here, so the list must be empty for the release to end none at the host.
  mGestureParams.clear();
  pControl->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl* pControl = GetMouseControl(x, y, true);
  // The old control hears of the pointer leaving before the new one hears of it arriving.
  // OnMouseOver is repeated on every movement, OnMouseOut only on a change.
  if (pControl != mMouseOver)
  {
    if (mMouseOver)
      mMouseOver->OnMouseOut();
    mMouseOver = pControl;
  }
  if (pControl)
    pControl->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  if (mMouseOver)
  {
    IControl* pControl = mMouseOver;
    // Cleared before the call, so during OnMouseOut the context already reports no control under
    // the pointer.
    mMouseOver = nullptr;
    pControl->OnMouseOut();
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  // Goes to the control under the pointer even while another one holds the mouse.
  if (IControl* pControl = GetMouseControl(x, y, false))
    pControl->OnMouseWheel(x, y, mod, delta);
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal,
                              int targetScale)
{
  if (!name || !*name)
    return IBitmap();
  // Rounding up prefers an image that is scaled down to one that is scaled up: a screen scale of
  // 1.25 asks for density 2.
  if (targetScale <= 0)
    targetScale = std::max(1, static_cast<int>(std::ceil(mScreenScale)));

  // Held until return, so looking up, decoding and storing an image form one step for anyone else
  // who takes this mutex.
  WDL_MutexLock lock(&mImageCacheMutex);

  if (const auto it = mImageCache.find({name, targetScale}); it != mImageCache.end())
    return IBitmap(it->second, nStates, framesAreHorizontal, name);

  const std::string ext = Extension(name);
  WDL_String path;
  int sourceScale = 0;
  if (SearchImageResource(name, ext.c_str(), path, targetScale, sourceScale) ==
      EResourceLocation::kNotFound)
    return IBitmap();

  // The cache is keyed by the density found, not the one asked for. If "knob.png" exists only at
  // density 1, a request for 2 misses above, searches the disk and then hits here, without
  // decoding again.
  if (const auto it = mImageCache.find({name, sourceScale}); it != mImageCache.end())
    return IBitmap(it->second, nStates, framesAreHorizontal, name);

  // Lower-cased for this test only, so "KNOB.PNG" is accepted while the file search uses the name
  // as given.
  const std::string lowerExt = LowerCase(ext);
  const bool decodable = lowerExt.find("png") != std::string::npos ||
                         lowerExt.find("jpg") != std::string::npos ||
                         lowerExt.find("jpeg") != std::string::npos;
  if (!decodable)
    return IBitmap();

  // Failures are not cached, so the next request for the same name searches and decodes again.
  std::shared_ptr<const APIBitmap> pAPIBitmap = DecodeImageFile(path.Get(), sourceScale);
  if (!pAPIBitmap)
    return IBitmap();
  mImageCache[{name, sourceScale}] = pAPIBitmap;
  return IBitmap(pAPIBitmap, nStates, framesAreHorizontal, name);
}

EResourceLocation IGraphics::SearchImageResource(const char* name, const char* type,
                                                 WDL_String& result, int targetScale,
                                                 int& sourceScale) const
{
  sourceScale = 0;
  if (!name || !*name)
    return EResourceLocation::kNotFound;
  targetScale = std::max(1, targetScale);

  // The wanted density comes first, then the rest from high to low without a repeat: 2 gives 2, 3,
  // 1, and 5 gives 5, 3, 2, 1.
  std::vector<int> scales{targetScale};
  for (int scale : {3, 2, 1})
  {
    if (scale != targetScale)
      scales.push_back(scale);
  }

  for (int scale : scales)
  {
    const std::string fileName = scale == 1 ? std::string(name) : ScaleVariantName(name, scale);
    const EResourceLocation found = LocateResource(fileName.c_str(), type, result,
                                                   GetResourcesPath(), GetSharedResourcesSubPath());
    if (found != EResourceLocation::kNotFound)
    {
      sourceScale = scale;
      return found;
    }
  }
  return EResourceLocation::kNotFound;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  if (!fontID || !*fontID)
    return false;
  // The file name is not looked at for a known ID. As fonts are never replaced or removed, a
  // pointer from GetFont stays valid for the life of the context.
  if (mFonts.count(fontID))
    return true;
  WDL_String path;
  if (LocateResource(fileName, "ttf", path, GetResourcesPath(), GetSharedResourcesSubPath()) ==
      EResourceLocation::kNotFound)
    return false;
  std::unique_ptr<IFont> pFont = IFont::LoadFromFile(path.Get());
  if (!pFont)
    return false;
  mFonts[fontID] = std::move(pFont);
  return true;
}

const IFont* IGraphics::GetFont(const char* fontID) const
{
  if (!fontID)
    return nullptr;
  const auto it = mFonts.find(fontID);
  return it == mFonts.end() ? nullptr : it->second.get();
}

} // namespace igraphics
} // namespace iplug
