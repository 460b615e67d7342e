#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IFont.h"
#include "IGraphicsStructs.h"
#include "LocateResource.h"
#include "WDL_Mutex.h"
#include "WDL_String.h"

namespace iplug
{
namespace igraphics
{

class IBubbleControl;
class IControl;
class IGEditorDelegate;

// The editor's graphics context: the control list and the controls kept apart from it (the
// corner resize handle, the value bubbles), the size and scales, dirty tracking and redrawing,
// mouse routing, and image and font loading. The drawing primitives are a back end's (see
// IGraphicsCairo); the window is a platform's, which derives from a back end and implements
// the platform hooks. Everything here runs on the main thread.
//
// Sizes: the editor is Width() x Height() points. The draw scale zooms the panel (the corner
// handle changes it) and the screen scale is the display's density; the window is
// Width() x draw scale points on screen and Width() x draw scale x screen scale pixels.
class IGraphics
{
public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  // Main thread. The draw scale starts at scale and may later move between half and double it.
  // fps is the redraw rate the platform's timer should run at.
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Platform hooks (main thread) ---

  // Main thread. Creates the editor's window inside the host's parent window, starts the redraw
  // timer, then lays out and opens the UI (see OnViewInitialized). Returns the platform's window.
  virtual void* OpenWindow(void* pParent) = 0;
  // Main thread. Stops the timer and destroys the window.
  virtual void CloseWindow() = 0;
  // Main thread. Hides or shows the pointer; lock keeps it where it is while hidden.
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;
  // Main thread. Moves the pointer to (x, y) in editor points.
  virtual void MoveMouseCursor(float x, float y) = 0;
  // Main thread. Sets the pointer's shape over the editor; returns the shape it had.
  virtual ECursor SetMouseCursor(ECursor cursorType = ECursor::ARROW);
  // Main thread. Makes the window match WindowWidth() x WindowHeight(); parentHasResized tells
  // whether the host has resized its view for it.
  virtual void PlatformResize(bool parentHasResized) = 0;
  // Any thread. Whether the platform delivers several touches at once. Not on this platform.
  virtual bool PlatformSupportsMultiTouch() const { return false; }

  // --- Drawing primitives (main thread, only while the context draws; editor points) ---

  // Main thread, while drawing. Draws the part of the bitmap that starts at (srcX, srcY) points
  // into bounds, unscaled in points (so at the screen's density whatever the file's), filtered well
  // when resampled.
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                          const IBlend* pBlend = nullptr) = 0;
  // Main thread, while drawing. Solid fills.
  virtual void FillRect(const IColor& color, const IRECT& bounds,
                        const IBlend* pBlend = nullptr) = 0;
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                             const IBlend* pBlend = nullptr) = 0;
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                            float y3, const IBlend* pBlend = nullptr) = 0;

  // Main thread, while drawing. A path built step by step, then filled or stroked. Arcs take
  // degrees, 0 at twelve o'clock, growing clockwise.
  virtual void PathClear() = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathArc(float cx, float cy, float r, float a1, float a2) = 0;
  virtual void PathClose() = 0;
  // Fill and stroke consume the path unless preserve is set.
  virtual void PathFill(const IColor& color, const IBlend* pBlend = nullptr,
                        bool preserve = false) = 0;
  virtual void PathStroke(const IColor& color, float thickness, const IBlend* pBlend = nullptr,
                          bool preserve = false) = 0;

  // Main thread, while drawing. Text in the font registered under text.mFont, placed in bounds by
  // the text's alignment.
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds,
                        const IBlend* pBlend = nullptr) = 0;
  // Main thread. The box the text takes, placed in bounds like DrawText places it (the box of an
  // empty bounds starts at the origin); returns its width.
  virtual float MeasureText(const IText& text, const char* str, IRECT& bounds) const = 0;

  // Main thread, while drawing. Draws frame `frame` (1 to N, limited to that range) of a bitmap
  // centred in bounds.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame,
                  const IBlend* pBlend = nullptr);

  // --- Controls (main thread) ---

  // Attaches a control at the end of the list and takes ownership of it: gives it the delegate
  // and this context, runs OnInit, OnResize and OnRescale, appends it, runs OnAttached and
  // returns it. A tag other than kNoTag registers it for GetControlWithTag.
  IControl* AttachControl(IControl* pControl, int ctrlTag = kNoTag, const char* group = "");
  // Loads fileName with one frame and puts a bitmap control showing it at (0, 0), bound to no
  // parameter, at the front of the list.
  void AttachBackground(const char* fileName);
  // Adds a value bubble (apart from the list) drawn with the given text style, fill
  // COLOR_WHITE, outline COLOR_BLACK and corner roundness 5.
  void AttachBubbleControl(const IText& text = DEFAULT_TEXT);
  void AttachBubbleControl(IBubbleControl* pControl);
  // Keeps the corner resize handle apart from the list (it is reached by the mouse before the
  // list and drawn after it), with the resize mode and whether a resize runs the layout again.
  void AttachCornerResizer(IControl* pControl, EUIResizerMode sizeMode = EUIResizerMode::Scale,
                           bool layoutOnResize = false);
  // The same with a new ICornerResizerControl of size points on screen in the bottom-right corner,
  // drawn in color, mouseOverColor while the pointer is over it and dragColor while dragging.
  void AttachCornerResizer(EUIResizerMode sizeMode = EUIResizerMode::Scale,
                           bool layoutOnResize = false, const IColor& color = COLOR_TRANSLUCENT,
                           const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  // Deletes every control, the handle and the bubbles.
  void RemoveAllControls();

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int ctrlTag) const;
  IControl* GetBackgroundControl() const { return mBackground; }
  IControl* GetCornerResizer() const { return mCornerResizer.get(); }
  EUIResizerMode GetResizerMode() const { return mGUISizeMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }
  IBubbleControl* GetBubbleControl(int i = 0) const;

  // Runs func on every control: the list in order, then the handle, then the bubbles.
  void ForAllControlsFunc(const std::function<void(IControl&)>& func);
  void SetAllControlsDirty();

  // Moves every other control value bound to the caller's value's parameter to that value and
  // marks those controls for redrawing, without running their actions.
  void UpdatePeers(IControl* pCaller, int callerValIdx);

  // Shows a value bubble for pCaller, its arrow at (x, y), holding str; see IBubbleControl.
  // Nothing happens in a context without a bubble.
  void ShowBubbleControl(IControl* pCaller, float x, float y, const char* str,
                         EDirection dir = EDirection::Horizontal,
                         IRECT minimumContentBounds = IRECT());

  // Whether the control under the pointer hears of the pointer entering and leaving it.
  bool mMouseOverEvents = false;
  // Whether several touches are tracked; follows PlatformSupportsMultiTouch() on this platform.
  bool mMultiTouch = false;
  void EnableMouseOver(bool enable) { mMouseOverEvents = enable; }
  void EnableMultiTouch(bool enable) { mMultiTouch = enable; }

  // --- Size and scale (main thread) ---

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  IRECT GetBounds() const
  {
    return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // The window's size in screen points (the size the host's view takes).
  int WindowWidth() const;
  int WindowHeight() const;
  int FPS() const { return mFPS; }

  // Sets the panel size (limited to the delegate's editor size limits) and the draw scale
  // (limited to the minimum and maximum scale; a scale that is not a number keeps the current
  // one). Does nothing when all three equal the current ones. Otherwise tells the delegate
  // (so that, with needsPlatformResize, the host can be asked to resize its view), resizes the
  // window, runs every control's OnResize, marks all controls dirty and, with layout-on-resize,
  // runs the layout again.
  void Resize(int w, int h, float scale, bool needsPlatformResize = true);

  // The platform reports the display density, limited by LimitScreenScale (a scale it refuses
  // leaves the current one). Every control's OnRescale runs (bitmaps are reloaded for the new
  // density) and everything is redrawn.
  void SetScreenScale(float scale);

  // The display densities the editor draws for: beyond them the back buffer would be absurdly
  // large or the panel a few pixels.
  static constexpr float kMinScreenScale = 0.25f;
  static constexpr float kMaxScreenScale = 8.f;
  // Any thread. Limits scale to kMinScreenScale .. kMaxScreenScale. False, leaving it alone, for
  // a scale that is not a number, is infinite, or is not above 0.
  static bool LimitScreenScale(float& scale);

  // --- Redrawing (main thread, from the platform's redraw timer) ---

  // One tick: advances the animations, collects into rects the areas of the controls marked
  // dirty (and areas that controls have left), then marks every control clean. True when there
  // is anything to redraw.
  bool IsDirty(IRECTList& rects);
  // Redraws the areas: every control of the list that overlaps them, in list order, then the
  // handle and the bubbles, all clipped to the areas.
  void Draw(const IRECTList& rects);
  // An area to redraw on the next tick, though no control there changed (one has moved away).
  void MarkAreaForRedraw(const IRECT& area);

  // The clock that animations read. A steady clock unless replaced (tests drive their own).
  void SetClock(Clock clock);
  TimePoint Now() const { return mClock(); }

  // --- Mouse (main thread; editor points, so the platform divides its pixel positions by
  // GetTotalScale()) ---

  // A press. The resize handle gets it when the point lies in it; otherwise the last control of
  // the list that contains the point and is neither hidden, disabled nor ignoring the mouse.
  // With the right button (mod.R) the delegate is asked for the host's context menu of the
  // control's parameter and nothing else happens. Otherwise the control keeps the mouse until
  // the release of the button that pressed, and an edit gesture is opened for each parameter it
  // is bound to before the control acts. A press while a control holds the mouse is ignored.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  // The release of the button that pressed (mod.L, mod.R; a press or release naming neither
  // matches any): goes to the control that holds the mouse, then closes its gestures. Another
  // button's release is ignored.
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  // A movement with a button held: goes to the control that holds the mouse.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // A second press in quick succession. A control that takes double-clicks as presses gets a
  // press; any other gets OnMouseDblClick without a gesture and keeps the mouse until release.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // A movement without a button: tells the control under the pointer (the handle always, the
  // others when mMouseOverEvents is set) and the one the pointer left.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  // A wheel step over a control: no gesture, no capture.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);

  // Lets go of the control that holds the mouse without a release reaching it (the editor is
  // closing): its open gestures end at the host.
  void ReleaseMouseCapture();

  bool ControlIsCaptured(const IControl* pControl) const
  {
    return pControl && pControl == mCapturedControl;
  }
  IControl* GetCapturedControl() const { return mCapturedControl; }
  IControl* GetMouseOver() const { return mMouseOver; }
  ECursor GetMouseCursor() const { return mCursorType; }

  // --- Resources (main thread) ---

  // Loads an image for the target density (0: the screen scale rounded up) from the image cache
  // or through SearchImageResource, and decodes PNG and JPEG files. Holds the image-cache lock
  // throughout. An empty bitmap when nothing is found or the file does not decode.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);
  // Finds a font file (type "ttf", no density variants) and registers it under fontID. False
  // when it is not found or is not a font; a name registered before stays and gives true.
  bool LoadFont(const char* fontID, const char* fileName);
  // The font registered under fontID, or null.
  const IFont* GetFont(const char* fontID) const;

  // Looks for an image at the densities 3, 2, 1 with targetScale first, under the name itself
  // for density 1 and "<name>@<n>x.<ext>" otherwise, each in the places of LocateResource.
  // sourceScale receives the density found.
  EResourceLocation SearchImageResource(const char* name, const char* type, WDL_String& result,
                                        int targetScale, int& sourceScale) const;

  // The bundle's identifier, the folder of the bundle's resources (on Linux
  // <bundle>.vst3/Contents/Resources, known to the plug-in's module) and the sub-path of the
  // shared resources in the user's Music folder. Each is copied.
  void SetBundleID(const char* bundleID) { mBundleID.Set(bundleID ? bundleID : ""); }
  const char* GetBundleID() const { return mBundleID.Get(); }
  void SetResourcesPath(const char* path) { mResourcesPath.Set(path ? path : ""); }
  const char* GetResourcesPath() const { return mResourcesPath.Get(); }
  void SetSharedResourcesSubPath(const char* subPath)
  {
    mSharedResourcesSubPath.Set(subPath ? subPath : "");
  }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }

  IGEditorDelegate* GetDelegate() const { return mDelegate; }

protected:
  // Main thread. A platform's OpenWindow calls this once its window and drawing surface exist: sets
  // the screen scale, runs the delegate's layout, then OnUIOpen (controls take their parameters'
  // values), and marks everything for drawing.
  void OnViewInitialized(float screenScale);

  // Main thread, back-end hooks around drawing. BeginFrame clips to the areas and clears them;
  // PushClip and PopClip narrow drawing to one control's rectangle.
  virtual void BeginFrame(const IRECTList& areas) = 0;
  virtual void EndFrame() = 0;
  virtual void PushClip(const IRECT& bounds) = 0;
  virtual void PopClip() = 0;
  // Main thread, back-end hook: the window's pixel size has changed (a resize or a new screen
  // scale).
  virtual void DrawResize() = 0;

private:
  // Gives a control its delegate and context and runs its set-up hooks.
  void PrepareControl(IControl* pControl);
  // The control a press or pointer position at (x, y) reaches; see OnMouseDown.
  IControl* GetMouseControl(float x, float y, bool mouseOver) const;
  void BeginGestures(IControl* pControl);
  void EndGestures();

  IGEditorDelegate* mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.f;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::map<int, IControl*> mCtrlTags;
  IControl* mBackground = nullptr;
  std::unique_ptr<IControl> mCornerResizer;
  EUIResizerMode mGUISizeMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  std::vector<std::unique_ptr<IBubbleControl>> mBubbleControls;

  IRECTList mPendingAreas;
  Clock mClock;

  IControl* mCapturedControl = nullptr;
  IMouseMod mCaptureButtons; // the buttons of the press that captured (L, R)
  std::vector<int> mGestureParams;
  IControl* mMouseOver = nullptr;
  ECursor mCursorType = ECursor::ARROW;

  mutable WDL_Mutex mImageCacheMutex;
  std::map<std::pair<std::string, int>, std::shared_ptr<const APIBitmap>> mImageCache;
  std::map<std::string, std::unique_ptr<IFont>> mFonts;

  WDL_String mBundleID;
  WDL_String mResourcesPath;
  WDL_String mSharedResourcesSubPath;
};

} // namespace igraphics
} // namespace iplug
