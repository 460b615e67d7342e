/*
 * Shows a text bubble beside a control and runs its fade-in, hold and fade-out. ShowBubble
 * measures the text, picks a side of the caller and, if the bubble was hidden, starts the
 * animation. Advance, called by that animation and by ShowBubble itself, moves state and opacity
 * on by clock time, and Draw paints with the opacity it left. ShowBubble sets the body rectangle,
 * arrow direction and tip together, and MakeBubblePath relies on them matching.
 */
#include "IBubbleControl.h"

#include <algorithm>
#include <chrono>

namespace iplug
{
namespace igraphics
{

namespace
{

using Ms = std::chrono::duration<double, std::milli>;

IGraphics::TimePoint::duration FromMs(double ms)
{
  return std::chrono::duration_cast<IGraphics::TimePoint::duration>(Ms(ms));
}

} // namespace

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor,
                               const IColor& strokeColor, float roundness)
    : IControl(IRECT(), kNoParameter), mText(text), mFillColor(fillColor),
      mStrokeColor(strokeColor), mRoundness(roundness)
{
  SetIgnoreMouse(true);
}

void IBubbleControl::ShowBubble(IControl* pCaller, float x, float y, const char* str,
                                EDirection dir, IRECT minimumContentBounds)
{
  IGraphics* pGraphics = GetUI();
  if (!pGraphics)
    return;

  // A request that arrives after the fade-out has ended must start a new fade-in, even when no
  // tick has run since.
  Advance();

  // An empty limit is filled from the context's bounds and then kept for later calls.
  if (mMaxBounds.Empty())
    mMaxBounds = pGraphics->GetBounds();

  mStr = str ? str : "";
  mCaller = pCaller;

  IRECT textBox;
  pGraphics->MeasureText(mText, mStr.c_str(), textBox);
  const float contentW = std::max(textBox.W(), minimumContentBounds.W());
  const float contentH = std::max(textBox.H(), minimumContentBounds.H());
  // The margin surrounds the body on all four sides and leaves room for the arrow; the horizontal
  // padding lies inside the body, beside the text.
  const float outerW = contentW + 2.f * kHPadding + 2.f * kMargin;
  const float outerH = contentH + 2.f * kMargin;

  // Without a caller the rectangle shrinks to the point (x, y), so a flipped bubble lands on the
  // other side of that same point.
  const IRECT callerRect = pCaller ? pCaller->GetRECT() : IRECT(x, y, x, y);
  IRECT outer;
  if (dir == EDirection::Vertical)
  {
    outer = IRECT(x - 0.5f * outerW, y - outerH, x + 0.5f * outerW, y);
    mArrowDir = EArrowDir::Down;
    mTipX = x;
    mTipY = y;
    // No room above: the bubble moves below the caller's bottom edge, and arrow and tip must turn
    // with it.
    if (outer.T < mMaxBounds.T)
    {
      outer = IRECT(outer.L, callerRect.B, outer.R, callerRect.B + outerH);
      mArrowDir = EArrowDir::Up;
      mTipY = callerRect.B;
    }
  }
  else
  {
    outer = IRECT(x, y - 0.5f * outerH, x + outerW, y + 0.5f * outerH);
    mArrowDir = EArrowDir::Left;
    mTipX = x;
    mTipY = y;
    if (outer.R > mMaxBounds.R - kRightGap)
    {
      outer = IRECT(callerRect.L - outerW, outer.T, callerRect.L, outer.B);
      mArrowDir = EArrowDir::Right;
      mTipX = callerRect.L;
    }
  }
  // Taking the margin off again leaves the body, while the tip stays on the outer edge, so the
  // arrow spans the margin.
  mBubbleBounds = outer.GetPadded(-kMargin);
  SetTargetAndDrawRECTs(outer);
  SetDirty(false);

  // A bubble already on screen keeps its current phase and timing; only its text, caller and place
  // change.
  if (mState == EState::Hidden)
  {
    mState = EState::FadingIn;
    mOpacity = 0.f;
    mFadeInStart = pGraphics->Now();
    SetAnimation([](IControl* pControl) { static_cast<IBubbleControl*>(pControl)->Advance(); });
  }
}

void IBubbleControl::Advance()
{
  IGraphics* pGraphics = GetUI();
  if (!pGraphics || mState == EState::Hidden)
    return;

  const IGraphics::TimePoint now = pGraphics->Now();
  const EState previousState = mState;
  const float previousOpacity = mOpacity;

  bool settled = false;
  // A late tick may have to pass through several phases, so the loop runs until one of them fits
  // now. Each phase starts at the scheduled end of the one before, not at now, which keeps the
  // timing independent of the tick rate.
  while (!settled)
  {
    switch (mState)
    {
    case EState::FadingIn:
    {
      const double t = Ms(now - mFadeInStart).count();
      if (t >= kFadeInMs)
      {
        mState = EState::Holding;
        mHoldEnd = mFadeInStart + FromMs(kFadeInMs + kHoldMs);
      }
      else
      {
        mOpacity = kMaxOpacity * static_cast<float>(std::max(t, 0.0) / kFadeInMs);
        settled = true;
      }
      break;
    }
    case EState::Holding:
      if (now >= mHoldEnd)
      {
        // While the caller is captured the hold grows by one extension per pass until it ends
        // after now; the fade-out can start only once the capture is gone.
        if (pGraphics->ControlIsCaptured(mCaller))
        {
          mHoldEnd += FromMs(kExtensionMs);
        }
        else
        {
          mState = EState::FadingOut;
          mFadeOutStart = mHoldEnd;
        }
      }
      else
      {
        mOpacity = kMaxOpacity;
        settled = true;
      }
      break;
    case EState::FadingOut:
    {
      const double t = Ms(now - mFadeOutStart).count();
      if (t >= kFadeOutMs)
      {
        mState = EState::Hidden;
        mOpacity = 0.f;
        SetAnimation(nullptr);
      }
      else
      {
        mOpacity = kMaxOpacity * static_cast<float>(1.0 - t / kFadeOutMs);
      }
      settled = true;
      break;
    }
    case EState::Hidden:
      settled = true;
      break;
    }
  }

  // Ticks during a steady hold change neither value, so they cause no redraw.
  if (mState != previousState || mOpacity != previousOpacity)
    SetDirty(false);
}

void IBubbleControl::MakeBubblePath(IGraphics& g, float dx, float dy) const
{
  const IRECT b = mBubbleBounds.GetTranslated(dx, dy);
  // At most half the shorter side, so that the corner arcs cannot overlap.
  const float r = std::clamp(mRoundness, 0.f, 0.5f * std::min(b.W(), b.H()));
  const float half = 0.5f * kArrowSize;
  const float tipX = mTipX + dx;
  const float tipY = mTipY + dy;
  const float midX = b.MW();
  const float midY = b.MH();

  // The outline runs clockwise from the top-left corner, with arc angles counted from the top (0
  // to 90 is the top-right corner). The arrow is a detour in the middle of one side.
  g.PathClear();
  g.PathMoveTo(b.L + r, b.T);
  if (mArrowDir == EArrowDir::Up)
  {
    g.PathLineTo(midX - half, b.T);
    g.PathLineTo(tipX, tipY);
    g.PathLineTo(midX + half, b.T);
  }
  g.PathLineTo(b.R - r, b.T);
  g.PathArc(b.R - r, b.T + r, r, 0.f, 90.f);
  if (mArrowDir == EArrowDir::Right)
  {
    g.PathLineTo(b.R, midY - half);
    g.PathLineTo(tipX, tipY);
    g.PathLineTo(b.R, midY + half);
  }
  g.PathLineTo(b.R, b.B - r);
  g.PathArc(b.R - r, b.B - r, r, 90.f, 180.f);
  if (mArrowDir == EArrowDir::Down)
  {
    // The bottom edge runs right to left, so the arrow's right foot comes first; the left edge
    // likewise starts with its lower foot.
    g.PathLineTo(midX + half, b.B);
    g.PathLineTo(tipX, tipY);
    g.PathLineTo(midX - half, b.B);
  }
  g.PathLineTo(b.L + r, b.B);
  g.PathArc(b.L + r, b.B - r, r, 180.f, 270.f);
  if (mArrowDir == EArrowDir::Left)
  {
    g.PathLineTo(b.L, midY + half);
    g.PathLineTo(tipX, tipY);
    g.PathLineTo(b.L, midY - half);
  }
  g.PathLineTo(b.L, b.T + r);
  g.PathArc(b.L + r, b.T + r, r, 270.f, 360.f);
  g.PathClose();
}

void IBubbleControl::Draw(IGraphics& g)
{
  if (mState == EState::Hidden || mOpacity <= 0.f)
    return;

  // A soft shadow: the outline filled a few times, faintly, further down and right each time.
  for (int i = 1; i <= 3; i++)
  {
    MakeBubblePath(g, static_cast<float>(i), static_cast<float>(i));
    g.PathFill(IColor(24, 0, 0, 0).WithOpacity(mOpacity));
  }

  MakeBubblePath(g, 0.f, 0.f);
  g.PathFill(mFillColor.WithOpacity(mOpacity), nullptr, true);
  g.PathStroke(mStrokeColor.WithOpacity(mOpacity), kStrokeWidth);

  // Fading a copy leaves mText at its own colour, so each draw starts from the full value.
  IText text = mText;
  text.mFGColor = mText.mFGColor.WithOpacity(mOpacity);
  g.DrawText(text, mStr.c_str(), mBubbleBounds.GetPadded(-kHPadding, 0.f, -kHPadding, 0.f));
}

} // namespace igraphics
} // namespace iplug
