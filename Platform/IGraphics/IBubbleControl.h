#pragma once

#include <string>

#include "IControl.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

// The value bubble: a rounded box with an arrow, holding a short text, shown next to the control
// being edited and faded in and out. It is kept apart from the control list and ignores the
// mouse. Main thread.
//
// Geometry of a request: the content box is the text's measured extent, at least the minimum
// content size; the drawn box adds kHPadding left and right; the outer bounds (the control's
// rectangle) add kMargin on every side for the arrow and the shadow. The arrow, kArrowSize deep
// and wide, sits at the middle of one side of the drawn box with its tip on the anchor.
//   Vertical: above the anchor, centred on it, arrow pointing down; below the caller (arrow up)
//   when the top would leave the limits.
//   Horizontal: right of the anchor, centred on it, arrow pointing left; left of the caller
//   (arrow right) when the right edge would pass the limits' right edge minus kRightGap.
// The limits are the editor's bounds at the first request.
//
// Fades, on the context's clock, advanced on each redraw tick: hidden -> fading in (opacity 0 to
// kMaxOpacity over kFadeInMs) -> holding (until kHoldMs after fading in began; while the caller
// of the last request is then held by the mouse, kExtensionMs longer at a time) -> fading out
// (to 0 over kFadeOutMs) -> hidden. A request while not hidden only replaces the text and the
// place; the timing goes on.
class IBubbleControl : public IControl
{
public:
  enum class EState
  {
    Hidden,
    FadingIn,
    Holding,
    FadingOut
  };

  // The way the arrow points.
  enum class EArrowDir
  {
    Up,
    Down,
    Left,
    Right
  };

  static constexpr double kFadeInMs = 200.0;
  static constexpr double kHoldMs = 1000.0;
  static constexpr double kExtensionMs = 200.0;
  static constexpr double kFadeOutMs = 200.0;
  static constexpr float kMaxOpacity = 0.95f;
  static constexpr float kHPadding = 5.f;
  static constexpr float kMargin = 10.f;
  static constexpr float kArrowSize = 10.f;
  static constexpr float kRightGap = 15.f;
  static constexpr float kStrokeWidth = 2.f;

  explicit IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                          const IColor& strokeColor = COLOR_BLACK, float roundness = 5.f);

  // Main thread. A request: see the class comment. The text is copied.
  void ShowBubble(IControl* pCaller, float x, float y, const char* str, EDirection dir,
                  IRECT minimumContentBounds);

  // Main thread, while the context draws.
  void Draw(IGraphics& g) override;

  // Main thread. What is shown.
  EState GetState() const { return mState; }
  float GetOpacity() const { return mOpacity; }
  const char* GetText() const { return mStr.c_str(); }
  const IRECT& GetDrawnBox() const { return mBubbleBounds; }
  EArrowDir GetArrowDir() const { return mArrowDir; }
  float GetArrowTipX() const { return mTipX; }
  float GetArrowTipY() const { return mTipY; }
  IControl* GetCaller() const { return mCaller; }
  const IRECT& GetMaxBounds() const { return mMaxBounds; }
  void SetMaxBounds(const IRECT& bounds) { mMaxBounds = bounds; }
  const IText& GetTextStyle() const { return mText; }

private:
  // Brings the fade up to the clock's current time.
  void Advance();
  // The rounded box and its arrow as one path, moved by (dx, dy).
  void MakeBubblePath(IGraphics& g, float dx, float dy) const;

  IText mText;
  IColor mFillColor;
  IColor mStrokeColor;
  float mRoundness;

  std::string mStr;
  IControl* mCaller = nullptr;
  IRECT mMaxBounds;
  IRECT mBubbleBounds;
  EArrowDir mArrowDir = EArrowDir::Down;
  float mTipX = 0.f;
  float mTipY = 0.f;

  EState mState = EState::Hidden;
  float mOpacity = 0.f;
  IGraphics::TimePoint mFadeInStart{};
  IGraphics::TimePoint mHoldEnd{};
  IGraphics::TimePoint mFadeOutStart{};
};

} // namespace igraphics
} // namespace iplug
