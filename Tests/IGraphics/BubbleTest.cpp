/*
 * Checks the value bubble that appears beside a control when its value changes: its text, box
 * size, placement, timing and drawing. The fixture builds a headless 416 x 778 editor with one
 * bubble and a clock that stands still until a test moves it, so fades can be checked to the
 * millisecond. A test adds a probe control, and SetDirty(true) on it runs the action function that
 * requests the bubble. Time then passes by setting the clock and ticking the editor. A request
 * reads the clock as well, so the clock has to be set before SetDirty when the moment matters.
 */
#include <gtest/gtest.h>

#include "IBubbleControl.h"
#include "ShowBubbleActions.h"
#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

constexpr int kRelease = 2;
constexpr int kOversampling = 9;

class BubbleTest : public ::testing::Test
{
protected:
  BubbleTest() : g(dlg, 416, 778, 60, 1.f)
  {
    dlg.GetParam(kRelease)->InitDouble("Release", 100.0, 25.0, 500.0, 1.0, "ms", 0, "",
                                       IParam::ShapePowCurve(2.0));
    dlg.GetParam(kOversampling)->InitInt("Oversampling", 0, 0, 1);
    dlg.GetParam(kOversampling)->SetDisplayText(0, "Oversampling Off");
    dlg.GetParam(kOversampling)->SetDisplayText(1, "Oversampling On");
    g.SetClock(clock.AsClock());
    // The result is kept, not asserted, so that a test built on this font's text sizes can skip
    // itself where the font is absent.
    robotoLoaded = g.LoadFont("Roboto-Regular", RobotoPath());
    g.AttachBubbleControl(DEFAULT_TEXT);
    bubble = g.GetBubbleControl();
  }

  // Gives the control the vertical action; tests of the horizontal placement replace the function
  // afterwards.
  ProbeControl* Add(const IRECT& r, int paramIdx)
  {
    auto* c = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(r, paramIdx)));
    c->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
    return c;
  }

  // Ticks at `ms` after the fixture's start.
  void TickAt(double ms)
  {
    // The time is absolute, so ticks do not add up: TickAt(100) followed by TickAt(199) ends at
    // 199 ms.
    clock.now = start + std::chrono::duration_cast<IGraphics::TimePoint::duration>(
                            std::chrono::duration<double, std::milli>(ms));
    g.Tick();
  }

  // The order of these members matters: start copies clock.now and g is built with dlg, so clock
  // and dlg come first. Destruction runs in reverse, so the editor goes before its delegate.
  FakeClock clock;
  IGraphics::TimePoint start = clock.now;
  RecordingDelegate dlg;
  IGraphicsHeadless g;
  IBubbleControl* bubble = nullptr;
  bool robotoLoaded = false;
};

using EState = IBubbleControl::EState;
using EArrowDir = IBubbleControl::EArrowDir;

} // namespace

TEST_F(BubbleTest, TheBubbleIsKeptApartFromTheList)
{
  EXPECT_EQ(g.NControls(), 0);
  EXPECT_EQ(g.NBubbleControls(), 1);
  EXPECT_STREQ(bubble->GetTextStyle().mFont, "Roboto-Regular");
  EXPECT_EQ(bubble->GetState(), EState::Hidden);
}

TEST_F(BubbleTest, VerticalActionShowsTheValueAboveTheControl)
{
  if (!robotoLoaded)
    GTEST_SKIP() << "the sizes below are those of Debian's Roboto-Regular";
  ProbeControl* knob = Add(IRECT::MakeXYWH(252, 238, 106, 106), kRelease);
  // The release parameter has a curve, so the position for its default of 100 ms is asked of the
  // parameter, not worked out linearly.
  knob->SetValue(dlg.GetParam(kRelease)->GetNormalized());
  knob->SetDirty(true);

  EXPECT_STREQ(bubble->GetText(), "100 ms");
  EXPECT_EQ(bubble->GetState(), EState::FadingIn);
  // A narrow text: content 50 x 20, drawn box 60 x 20, outer bounds 80 x 40.
  const IRECT& box = bubble->GetDrawnBox();
  EXPECT_FLOAT_EQ(box.W(), 60.f);
  EXPECT_FLOAT_EQ(box.H(), 20.f);
  // The control spans 252..358, so its centre is 305; the bounds reach 40 to either side and end
  // on the control's upper edge at 238.
  EXPECT_EQ(bubble->GetRECT(), IRECT(305 - 40, 238 - 40, 305 + 40, 238));
  EXPECT_EQ(box, bubble->GetRECT().GetPadded(-10.f));
  EXPECT_EQ(bubble->GetArrowDir(), EArrowDir::Down);
  EXPECT_FLOAT_EQ(bubble->GetArrowTipX(), 305.f);
  EXPECT_FLOAT_EQ(bubble->GetArrowTipY(), 238.f);
  EXPECT_EQ(bubble->GetMaxBounds(), IRECT(0, 0, 416, 778));
}

TEST_F(BubbleTest, SwitchTextsHaveNoLabel)
{
  ProbeControl* sw = Add(IRECT::MakeXYWH(102, 205, 212, 28), kOversampling);
  sw->SetValue(1.0);
  sw->SetDirty(true);
  EXPECT_STREQ(bubble->GetText(), "Oversampling On");
  // Requested with no tick in between, so the text must change with the request itself.
  sw->SetValue(0.0);
  sw->SetDirty(true);
  EXPECT_STREQ(bubble->GetText(), "Oversampling Off");
}

TEST_F(BubbleTest, AWideTextWidensTheBoxAndEveryBoxIsAtLeast20High)
{
  const char* text = "A rather long value text";
  IRECT measured;
  g.MeasureText(DEFAULT_TEXT, text, measured);
  // With a text of 50 or less the minimum content width would decide the box, and the check of the
  // measured width would show nothing.
  ASSERT_GT(measured.W(), 50.f);
  ProbeControl* c = Add(IRECT::MakeXYWH(150, 300, 50, 50), kRelease);
  // Calls the editor directly to choose the text; 175 is the control's centre, and the last
  // rectangle gives the minimum content size, 50 x 20.
  g.ShowBubbleControl(c, 175, 300, text, EDirection::Vertical, IRECT(0, 0, 50, 20));
  EXPECT_FLOAT_EQ(bubble->GetDrawnBox().W(), measured.W() + 10.f);
  EXPECT_FLOAT_EQ(bubble->GetDrawnBox().H(), std::max(20.f, measured.H()));
  EXPECT_GE(bubble->GetDrawnBox().H(), 20.f);
}

// The bubble goes above if the control's top minus 40 is not negative: 40 gives 0 and fits, 39
// gives -1 and flips. Later cases ask while the bubble is still shown, so the side is chosen anew
// at each request.
TEST_F(BubbleTest, VerticalPlacementFlipsBelowWhenTheTopWouldLeaveTheEditor)
{
  struct Case
  {
    float top;
    EArrowDir arrow;
  };
  // The outer bounds are 40 high: a control at 40 just fits above, one at 39 does not.
  const Case cases[] = {
      {238, EArrowDir::Down}, {40, EArrowDir::Down}, {39, EArrowDir::Up}, {5, EArrowDir::Up}};
  for (const Case& c : cases)
  {
    ProbeControl* knob = Add(IRECT(100, c.top, 200, c.top + 60), kRelease);
    knob->SetDirty(true);
    EXPECT_EQ(bubble->GetArrowDir(), c.arrow) << c.top;
    const IRECT& outer = bubble->GetRECT();
    EXPECT_FLOAT_EQ(outer.MW(), 150.f) << "never moved sideways";
    if (c.arrow == EArrowDir::Up)
    {
      // For a top of 39 the control ends at 99: the bounds and the arrow tip start there, and the
      // drawn box 10 lower, at 109.
      EXPECT_FLOAT_EQ(outer.T, c.top + 60) << "its top on the control's lower edge";
      EXPECT_FLOAT_EQ(bubble->GetArrowTipY(), c.top + 60);
      EXPECT_FLOAT_EQ(bubble->GetDrawnBox().T, outer.T + 10);
    }
    else
    {
      EXPECT_FLOAT_EQ(outer.B, c.top);
      EXPECT_FLOAT_EQ(bubble->GetArrowTipY(), c.top);
    }
  }
}

// The bubble goes to the right while the control's right edge plus 80 stays within 401. An edge of
// 321.5 gives 401.5, so the bubble moves to the control's left side, from 141.5 to 221.5.
TEST_F(BubbleTest, HorizontalPlacementFlipsLeftNearTheRightEdge)
{
  struct Case
  {
    float right;
    EArrowDir arrow;
  };
  // Outer bounds 80 wide; the limit is 416 - 15 = 401: right edge 321 reaches it exactly.
  const Case cases[] = {{116, EArrowDir::Left},
                        {321, EArrowDir::Left},
                        {321.5f, EArrowDir::Right},
                        {406, EArrowDir::Right}};
  for (const Case& c : cases)
  {
    ProbeControl* knob = Add(IRECT(c.right - 100, 300, c.right, 400), kRelease);
    knob->SetActionFunction(ShowBubbleHorizontalActionFuncSTD);
    knob->SetDirty(true);
    EXPECT_EQ(bubble->GetArrowDir(), c.arrow) << c.right;
    const IRECT& outer = bubble->GetRECT();
    EXPECT_FLOAT_EQ(outer.MH(), 350.f);
    EXPECT_FLOAT_EQ(bubble->GetArrowTipY(), 350.f);
    if (c.arrow == EArrowDir::Left)
    {
      EXPECT_FLOAT_EQ(outer.L, c.right);
      EXPECT_FLOAT_EQ(bubble->GetArrowTipX(), c.right);
    }
    else
    {
      EXPECT_FLOAT_EQ(outer.R, c.right - 100) << "its right edge on the control's left edge";
      EXPECT_FLOAT_EQ(bubble->GetArrowTipX(), c.right - 100);
    }
  }
}

// The control's right edge plus the bubble's width is 390 + 80 = 470, too far for an editor 416
// wide but not for one 832 wide. The second request still flips, because the bounds stored at the
// first one stay in force after the resize.
TEST_F(BubbleTest, LimitsAreTakenAtTheFirstShow)
{
  ProbeControl* knob = Add(IRECT(300, 300, 390, 390), kRelease);
  knob->SetActionFunction(ShowBubbleHorizontalActionFuncSTD);
  knob->SetDirty(true);
  EXPECT_EQ(bubble->GetArrowDir(), EArrowDir::Right);
  g.Resize(832, 778, 1.f, false);
  knob->SetDirty(true);
  EXPECT_EQ(bubble->GetMaxBounds(), IRECT(0, 0, 416, 778));
  EXPECT_EQ(bubble->GetArrowDir(), EArrowDir::Right);
}

// The request falls at 0 ms: 200 ms fading in, 1000 ms holding, 200 ms fading out, with 0.95 as
// the highest opacity. Each boundary belongs to the next state. At 1300 ms half the fade is left,
// 0.95 x 100 / 200 = 0.475, so the fade counts from 1200 and not from the tick that noticed it.
TEST_F(BubbleTest, FadesInHoldsAndFadesOut)
{
  ProbeControl* knob = Add(IRECT(100, 300, 200, 400), kRelease);
  knob->SetDirty(true);
  struct Step
  {
    double ms;
    EState state;
    float opacity;
  };
  const Step steps[] = {
      {0, EState::FadingIn, 0.f},          {100, EState::FadingIn, 0.475f},
      {199, EState::FadingIn, 0.94525f},   {200, EState::Holding, 0.95f},
      {1199, EState::Holding, 0.95f},      {1300, EState::FadingOut, 0.475f},
      {1399, EState::FadingOut, 0.00475f}, {1400, EState::Hidden, 0.f},
  };
  for (const Step& s : steps)
  {
    TickAt(s.ms);
    EXPECT_EQ(bubble->GetState(), s.state) << s.ms;
    EXPECT_NEAR(bubble->GetOpacity(), s.opacity, 1e-4) << s.ms;
  }
  EXPECT_FALSE(bubble->GetAnimationFunction()) << "a hidden bubble is not animated";
}

// The hold would end at 1200 ms. While the mouse button is down on the control, each end reached
// is moved on by 200 ms: 1400, 1600, 1800, 2000, 2200. The additions count from the previous end
// and not from the tick, so the 16 ms tick spacing does not shift them.
TEST_F(BubbleTest, HoldIsExtendedWhileTheControlIsHeld)
{
  ProbeControl* knob = Add(IRECT(100, 300, 200, 400), kRelease);
  g.OnMouseDown(150, 350, IMouseMod(true));
  knob->SetDirty(true); // a drag step
  for (double ms = 0; ms <= 2000; ms += 16)
  {
    TickAt(ms);
    ASSERT_NE(bubble->GetState(), EState::FadingOut) << ms;
  }
  EXPECT_EQ(bubble->GetState(), EState::Holding);
  EXPECT_FLOAT_EQ(bubble->GetOpacity(), 0.95f);

  // Released at 2010 ms, inside the extension 1800..2000 -> 2000..2200.
  TickAt(2010);
  g.OnMouseUp(150, 350, IMouseMod(true));
  TickAt(2199);
  EXPECT_EQ(bubble->GetState(), EState::Holding);
  TickAt(2200);
  EXPECT_EQ(bubble->GetState(), EState::FadingOut);
  TickAt(2399);
  EXPECT_EQ(bubble->GetState(), EState::FadingOut);
  TickAt(2400);
  EXPECT_EQ(bubble->GetState(), EState::Hidden) << "gone at most 400 ms after the release";
}

TEST_F(BubbleTest, WheelStepsDoNotHoldTheBubble)
{
  ProbeControl* knob = Add(IRECT(100, 300, 200, 400), kRelease);
  // A wheel step every 150 ms; the redraw timer every 10 ms.
  for (int ms = 0; ms <= 1600; ms += 10)
  {
    // The clock is set by hand because the wheel step must happen at the new time but before the
    // tick.
    clock.now = start + std::chrono::milliseconds(ms);
    if (ms % 150 == 0)
    {
      // The integer division numbers the steps: 1350 / 150 = 9, hence the 109 ms expected below.
      knob->SetValue(dlg.GetParam(kRelease)->ToNormalized(100.0 + ms / 150));
      knob->SetDirty(true);
    }
    g.Tick();
    // No button is held, so the steps leave the first timing alone: fading out starts at 1200 and
    // ends at 1400. The step at 1500 begins a new cycle, which is halfway through its fade-in at
    // 1600.
    if (ms == 1190)
    {
      EXPECT_EQ(bubble->GetState(), EState::Holding);
    }
    else if (ms == 1200)
    {
      EXPECT_EQ(bubble->GetState(), EState::FadingOut) << "fades 1.2 s after the first step";
    }
    else if (ms == 1350)
    {
      EXPECT_EQ(bubble->GetState(), EState::FadingOut);
      EXPECT_STREQ(bubble->GetText(), "109 ms") << "a step while fading replaces the text";
    }
    else if (ms == 1400)
    {
      EXPECT_EQ(bubble->GetState(), EState::Hidden);
    }
    else if (ms == 1500)
    {
      EXPECT_EQ(bubble->GetState(), EState::FadingIn) << "the next step shows it anew";
    }
    else if (ms == 1600)
    {
      EXPECT_NEAR(bubble->GetOpacity(), 0.475f, 1e-4);
    }
  }
}

TEST_F(BubbleTest, ARequestWhileShownMovesItAndKeepsTheTiming)
{
  ProbeControl* a = Add(IRECT(50, 300, 150, 400), kRelease);
  ProbeControl* b = Add(IRECT(250, 500, 350, 600), kOversampling);
  a->SetDirty(true);
  TickAt(150);
  // Copied before the second request, since the bubble's own rectangle moves with it.
  const IRECT oldBounds = bubble->GetRECT();
  b->SetDirty(true);
  EXPECT_STREQ(bubble->GetText(), "Oversampling Off");
  EXPECT_FLOAT_EQ(bubble->GetRECT().B, 500.f);
  EXPECT_EQ(bubble->GetCaller(), b);

  IRECTList areas;
  // TickAt does not hand out the redrawn areas, so the clock is set and the editor ticked here
  // directly.
  clock.now = start + std::chrono::milliseconds(200);
  g.Tick(&areas);
  bool oldAreaRedrawn = false;
  for (const IRECT& r : areas)
    oldAreaRedrawn = oldAreaRedrawn || r == oldBounds;
  EXPECT_TRUE(oldAreaRedrawn) << "the area the bubble left is redrawn";
  EXPECT_EQ(bubble->GetState(), EState::Holding) << "fading in began at 0, not at 150";
}

// The last tick, at 1300, leaves the bubble fading out, and that fade ends at 1400. The request at
// 1450 has to notice this from the clock; going by the stored state alone, it would carry on the
// old timing.
TEST_F(BubbleTest, ARequestAfterTheFadeOutEndedStartsAFreshFadeInWithoutATick)
{
  ProbeControl* knob = Add(IRECT(100, 300, 200, 400), kRelease);
  knob->SetDirty(true);
  TickAt(1300);
  clock.now = start + std::chrono::milliseconds(1450); // no tick since 1300
  knob->SetDirty(true);
  EXPECT_EQ(bubble->GetState(), EState::FadingIn);
  EXPECT_FLOAT_EQ(bubble->GetOpacity(), 0.f);
}

TEST_F(BubbleTest, NothingHappensWithoutParameterOrBubble)
{
  ProbeControl* unbound = Add(IRECT(100, 300, 200, 400), kNoParameter);
  unbound->SetDirty(true);
  EXPECT_EQ(bubble->GetState(), EState::Hidden);

  // A second editor on the same delegate, to which no bubble is attached.
  IGraphicsHeadless bare(dlg, 416, 778);
  auto* c = bare.AttachControl(new ProbeControl(IRECT(10, 100, 50, 150), kRelease));
  c->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
  c->SetDirty(true); // no bubble to show: no crash, nothing drawn beyond the control
  EXPECT_EQ(bare.NBubbleControls(), 0);
}

TEST_F(BubbleTest, DrawsAnOutlinedWhiteBoxAndClearsItWhenHidden)
{
  g.AttachBackground("NONE.png");
  ProbeControl* knob = Add(IRECT(100, 300, 200, 400), kRelease);
  g.ShowBubbleControl(knob, 150, 300, "", EDirection::Vertical, IRECT(0, 0, 50, 20));
  TickAt(0);
  // 500 ms lies in the hold, where the opacity is 0.95: 0.95 x 255 is about 242, or 0xF2, just
  // above the 0xF0 asked for below. Pixels hold alpha in the top byte and red in the next.
  TickAt(500);
  cairo_surface_t* s = g.GetSurface();
  // Drawn box 120..180 x 270..290 (content 50 + 2 x 5, 20 high), arrow tip at (150, 300).
  const uint32_t inside = PixelAt(s, 150, 275);
  EXPECT_GE((inside >> 24) & 0xFF, 0xF0u) << "nearly opaque";
  EXPECT_GE((inside >> 16) & 0xFF, 0xF0u) << "white fill";
  const uint32_t edge = PixelAt(s, 120, 280); // on the outline, over transparent ground
  EXPECT_GE((edge >> 24) & 0xFF, 0xC0u);
  EXPECT_LE((edge >> 16) & 0xFF, 0x20u) << "black outline";
  const uint32_t arrow = PixelAt(s, 150, 295); // inside the arrow below the box
  EXPECT_GE((arrow >> 24) & 0xFF, 0xF0u);
  EXPECT_EQ(PixelAt(s, 100, 240), 0u) << "outside the outer bounds nothing is drawn";

  TickAt(1400);
  EXPECT_EQ(bubble->GetState(), EState::Hidden);
  // The area is the bubble's whole outer bounds, 80 x 40 around x = 150. It stops at 300, where
  // the control begins, so the control's own pixels do not count.
  EXPECT_FALSE(AnyPixelDiffers(s, 110, 260, 190, 300, 0u)) << "the hidden bubble is cleared";
}
