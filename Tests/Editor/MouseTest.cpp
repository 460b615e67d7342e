/*
 * Drives the open editor with mouse events and checks three results together: the control's value,
 * the parameter's value and the edits the host was told about. Events enter through the rig, which
 * passes them to the graphics context, and the recording handler keeps what comes out on the
 * host's side. A drag or a switch click is expected as begin, perform, end, while wheel steps and
 * resets to a default are a lone perform. Values sent by the host take the opposite path and must
 * not come back as edits.
 */
#include "EditorRig.h"

#include <ostream>

#include "IBitmapBase.h"

namespace editor_test
{
namespace
{

// The frame number counts from 1: with two frames, value 0 shows frame 1 and value 1 shows frame
// 2. The control must be a bitmap control, as the cast is not checked.
int FrameShown(IControl* c)
{
  return IBitmapBase::FrameForValue(c->GetValue(), dynamic_cast<IBitmapBase*>(c)->GetBitmap().N());
}

// GoogleTest builds a new fixture for each test, so each starts with default values. The rig
// clears the handler's record after opening, so the first call seen comes from the test itself.
class MouseTest : public ::testing::Test
{
protected:
  EditorRig rig;
};

// Either "Bypass" control toggles both; neither has a bubble.
class BypassClickTest : public MouseTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BypassClickTest, ClickOnEitherBypassControlSwitchesBothWithoutBubble)
{
  ASSERT_EQ(FrameShown(rig.Control(kMeterFace)), 2);
  ASSERT_EQ(FrameShown(rig.Control(kBypassSwitch)), 2);

  rig.ClickControl(GetParam());

  EXPECT_EQ(rig.Normalized(ParamIndex::Bypass), 0.0);
  EXPECT_EQ(rig.plug->GetParam(ParamIndex::Bypass)->Value(), 0.0);
  EXPECT_EQ(FrameShown(rig.Control(kMeterFace)), 1);
  EXPECT_EQ(FrameShown(rig.Control(kBypassSwitch)), 1);
  // Exactly one gesture is expected. The other control follows the parameter and must not report
  // an edit of its own.
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Begin(8), Perform(8, 0.0), End(8)}))
      << Describe(rig.Calls());
  EXPECT_FALSE(rig.BubbleShown());

  // Clicks the control that was not clicked before. Returning to 1 shows that it had taken over
  // the new value, since a stale one would have switched to 0 again.
  rig.ClickControl(GetParam() == kMeterFace ? kBypassSwitch : kMeterFace);
  EXPECT_EQ(rig.Normalized(ParamIndex::Bypass), 1.0);
  EXPECT_EQ(FrameShown(rig.Control(kMeterFace)), 2);
  EXPECT_EQ(FrameShown(rig.Control(kBypassSwitch)), 2);
}

INSTANTIATE_TEST_SUITE_P(BothControls, BypassClickTest,
                         ::testing::Values(kMeterFace, kBypassSwitch), PosParamName);

TEST_F(MouseTest, OversamplingClickShowsTheBubbleSidechainClickDoesNot)
{
  // The sidechain switch goes first because a bubble left by the oversampling click would hide a
  // wrong one here.
  rig.ClickControl(kSidechainSwitch);
  EXPECT_EQ(rig.Normalized(ParamIndex::ExternalSidechain), 1.0);
  EXPECT_FALSE(rig.BubbleShown());

  rig.ClickControl(kOversamplingSwitch);
  EXPECT_EQ(rig.Normalized(ParamIndex::Oversampling), 1.0);
  ASSERT_TRUE(rig.BubbleShown());
  EXPECT_STREQ(rig.Bubble()->GetText(), "Oversampling On");
  EXPECT_EQ(rig.Bubble()->GetCaller(), rig.Control(kOversamplingSwitch));

  rig.ClickControl(kOversamplingSwitch);
  EXPECT_STREQ(rig.Bubble()->GetText(), "Oversampling Off");
}

TEST_F(MouseTest, ClickWhereTheNeedleOverlapsTheMeterFaceReachesTheNeedle)
{
  const IRECT needle = rig.Control(kNeedle)->GetRECT();
  const IRECT face = rig.Control(kMeterFace)->GetRECT();
  const IRECT overlap = needle.Intersect(face);
  // Without a common area the click below would land elsewhere and prove nothing.
  ASSERT_FALSE(overlap.Empty());

  rig.Click(overlap.MW(), overlap.MH());

  EXPECT_EQ(rig.Normalized(ParamIndex::Bypass), 1.0);
  EXPECT_EQ(rig.Control(kMeterFace)->GetValue(), 1.0);
  // The needle's press opens and closes a gesture and changes nothing.
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Begin(6), End(6)}))
      << Describe(rig.Calls());
  EXPECT_FALSE(rig.BubbleShown());
}

TEST_F(MouseTest, MeterFaceOutsideTheNeedleStillSwitchesBypass)
{
  const IRECT face = rig.Control(kMeterFace)->GetRECT();
  const IRECT needle = rig.Control(kNeedle)->GetRECT();
  // The click needs a strip of the face below the needle. Its height is halfway between the two
  // bottom edges.
  ASSERT_LT(needle.B, face.B);
  rig.Click(face.MW(), (needle.B + face.B) * 0.5f);
  EXPECT_EQ(rig.Normalized(ParamIndex::Bypass), 0.0);
}

TEST_F(MouseTest, DoubleClickOnTheNeedleSendsTheMeterDefaultWithoutGesture)
{
  rig.plug->SendParameterValueFromDelegate(ParamIndex::Meter, 0.7, false);
  ASSERT_EQ(rig.Control(kNeedle)->GetValue(), 0.7);
  const float x = EditorRig::MidX(rig.Control(kNeedle));
  const float y = rig.Control(kNeedle)->GetRECT().T + 5.f;
  rig.Click(x, y);
  // Drops the begin and end of the first click, so that the record holds only what the
  // double-click does. This is why the steps are written out instead of using the rig's
  // DoubleClick.
  rig.handler->clear();

  rig.Graphics()->OnMouseDblClick(x, y, IMouseMod(true));
  rig.Release(x, y);

  EXPECT_EQ(rig.Control(kNeedle)->GetValue(), 0.0);
  // The release after the double-click must not add an end, as no gesture was begun.
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Perform(6, 0.0)}))
      << Describe(rig.Calls());
  // The next meter value moves it again.
  rig.plug->SendParameterValueFromDelegate(ParamIndex::Meter, 0.4, false);
  EXPECT_EQ(rig.Control(kNeedle)->GetValue(), 0.4);
}

// A full turn takes four knob heights, so the expected value is heights / 4, divided by 10 with
// Shift or Control held, and at most 1.
struct DragCase
{
  const char* name;
  IMouseMod mod;
  double heights; // how far up, in knob heights
  double expected;
};

// Test failures name the case, not its bytes.
void PrintTo(const DragCase& c, std::ostream* os)
{
  *os << c.name;
}

class KnobDragTest : public MouseTest, public ::testing::WithParamInterface<DragCase>
{
};

// Dragged in small steps, as a window reports a drag.
TEST_P(KnobDragTest, DragUpFromZero)
{
  const DragCase& c = GetParam();
  rig.HostSets(ParamIndex::Mix, 0.0);
  IControl* knob = rig.Control(kMixKnob);
  ASSERT_EQ(knob->GetValue(), 0.0);
  const float h = knob->GetRECT().H();
  const float x = EditorRig::MidX(knob);
  const float y = EditorRig::MidY(knob);

  rig.Press(x, y, c.mod);
  // A step count that divides the knob's height, so that each step is a whole number of points.
  const int steps = static_cast<int>(h) / 2;
  // Negative is up. For a knob of even height, steps is half the height, so each step is 2 *
  // heights points: 2 points for one height, 8 points for four.
  const float dy = static_cast<float>(-c.heights * h / steps);
  // The position stays the same throughout, so the knob has to work from the deltas.
  for (int i = 0; i < steps; i++)
    rig.Drag(x, y, 0.f, dy, c.mod);
  rig.Release(x, y, c.mod);

  // Many small steps add up rounding errors, so the sum is compared with a tolerance.
  EXPECT_NEAR(knob->GetValue(), c.expected, 1e-9);
  EXPECT_NEAR(rig.Normalized(ParamIndex::Mix), c.expected, 1e-9);
  const std::vector<HandlerCall> edits = Edits(rig.Calls());
  // One perform for each step, plus the begin and the end. This also holds in the case that goes
  // past the top, where the later steps still report the value 1.
  ASSERT_EQ(edits.size(), static_cast<size_t>(steps + 2));
  EXPECT_EQ(edits.front(), Begin(4));
  EXPECT_EQ(edits.back(), End(4));
  EXPECT_EQ(edits[edits.size() - 2].kind, HandlerCall::Kind::PerformEdit);
  EXPECT_NEAR(edits[edits.size() - 2].value, c.expected, 1e-9);
  ASSERT_TRUE(rig.BubbleShown());
  EXPECT_EQ(rig.Bubble()->GetCaller(), knob);
}

INSTANTIATE_TEST_SUITE_P(
    Gearing, KnobDragTest,
    ::testing::Values(DragCase{"FourHeightsReachesOne", IMouseMod(true), 4.0, 1.0},
                      DragCase{"FurtherStaysAtOne", IMouseMod(true), 6.0, 1.0},
                      DragCase{"OneHeightIsAQuarter", IMouseMod(true), 1.0, 0.25},
                      DragCase{"ShiftIsTenTimesFiner", IMouseMod(true, false, true), 4.0, 0.1},
                      DragCase{"ControlIsTenTimesFiner", IMouseMod(true, false, false, true), 4.0,
                               0.1}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// Travel beyond the end is not saved up. Six heights would be 1.5 but stop at 1, and one height
// back gives 0.75; had the excess been kept, the knob would still be at 1.
TEST_F(MouseTest, DraggingBackAfterTheTopTurnsDownAtOnce)
{
  rig.HostSets(ParamIndex::Mix, 0.0);
  IControl* knob = rig.Control(kMixKnob);
  const float h = knob->GetRECT().H();
  rig.Press(EditorRig::MidX(knob), EditorRig::MidY(knob));
  rig.Drag(0, 0, 0, -6.f * h);
  EXPECT_EQ(knob->GetValue(), 1.0);
  rig.Drag(0, 0, 0, h);
  EXPECT_NEAR(knob->GetValue(), 0.75, 1e-9);
  rig.Release(0, 0);
}

TEST_F(MouseTest, KnobPressHidesAndHoldsThePointerReleaseShowsIt)
{
  IControl* knob = rig.Control(kAttackKnob);
  rig.Press(EditorRig::MidX(knob), EditorRig::MidY(knob));
  EXPECT_TRUE(rig.Graphics()->IsCursorHidden());
  EXPECT_TRUE(rig.Graphics()->IsCursorLocked());
  // A press without a movement changes nothing and shows no bubble.
  EXPECT_FALSE(rig.BubbleShown());
  // The gesture is still open here; its end comes only with the release.
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Begin(1)}));
  rig.Release(EditorRig::MidX(knob), EditorRig::MidY(knob));
  EXPECT_FALSE(rig.Graphics()->IsCursorHidden());
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Begin(1), End(1)}));
  EXPECT_FALSE(rig.BubbleShown());
}

TEST_F(MouseTest, DoubleClickOnThresholdRestoresTheDefaultWithoutGestureAndShowsTheBubble)
{
  // Moves the knob away from its default of 1, so that the reset can be seen.
  rig.HostSets(ParamIndex::Threshold, 0.5);
  IControl* knob = rig.Control(kThresholdKnob);
  const float x = EditorRig::MidX(knob);
  const float y = EditorRig::MidY(knob);
  rig.Click(x, y); // the first click of the two: a gesture without a change
  rig.handler->clear();

  rig.Graphics()->OnMouseDblClick(x, y, IMouseMod(true));
  rig.Release(x, y);

  EXPECT_EQ(rig.plug->GetParam(ParamIndex::Threshold)->Value(), 10.0);
  EXPECT_EQ(knob->GetValue(), 1.0);
  EXPECT_EQ(Edits(rig.Calls()), (std::vector<HandlerCall>{Perform(0, 1.0)}))
      << Describe(rig.Calls());
  ASSERT_TRUE(rig.BubbleShown());
  EXPECT_STREQ(rig.Bubble()->GetText(), "10.0 dB");
}

// One wheel unit changes the value by 0.01, or by 0.001 with Shift or Control, so a delta of -3
// gives -0.03.
struct WheelCase
{
  const char* name;
  IMouseMod mod;
  float delta;
  double change;
};

// Test failures name the case, not its bytes.
void PrintTo(const WheelCase& c, std::ostream* os)
{
  *os << c.name;
}

class KnobWheelTest : public MouseTest, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(KnobWheelTest, WheelStepsWithoutGesture)
{
  const WheelCase& c = GetParam();
  // Starts in the middle, so that no step in either direction meets an end of the range.
  rig.HostSets(ParamIndex::Ratio, 0.5);
  IControl* knob = rig.Control(kRatioKnob);
  rig.Wheel(EditorRig::MidX(knob), EditorRig::MidY(knob), c.delta, c.mod);
  EXPECT_NEAR(knob->GetValue(), 0.5 + c.change, 1e-9);
  const std::vector<HandlerCall> edits = Edits(rig.Calls());
  // Wheel movement has no release to end a gesture, so a single perform is all the host gets.
  ASSERT_EQ(edits.size(), 1u) << Describe(edits);
  EXPECT_EQ(edits[0].kind, HandlerCall::Kind::PerformEdit);
  EXPECT_NEAR(edits[0].value, 0.5 + c.change, 1e-9);
  EXPECT_TRUE(rig.BubbleShown());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KnobWheelTest,
    ::testing::Values(WheelCase{"Up", IMouseMod(), 1.f, 0.01},
                      WheelCase{"DownThree", IMouseMod(), -3.f, -0.03},
                      WheelCase{"ShiftFine", IMouseMod(false, false, true), 1.f, 0.001},
                      WheelCase{"ControlFine", IMouseMod(false, false, false, true), -2.f, -0.002}),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(MouseTest, WheelStopsAtTheEnds)
{
  IControl* knob = rig.Control(kThresholdKnob); // at 1, its default
  // Five units up would give 1.05; the value has to stay at 1.
  rig.Wheel(EditorRig::MidX(knob), EditorRig::MidY(knob), 5.f);
  EXPECT_EQ(knob->GetValue(), 1.0);
  EXPECT_EQ(rig.Normalized(ParamIndex::Threshold), 1.0);
}

class RightClickTest : public MouseTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RightClickTest, RightClickOpensTheHostMenuForTheParameterAndChangesNothing)
{
  const int pos = GetParam();
  IControl* c = rig.Control(pos);
  const int param = c->GetParamIdx();
  const double before = c->GetValue();

  rig.ClickControl(pos, IMouseMod(false, true));

  // Compares the whole record and not only the edits, so a stray begin or perform beside the menu
  // call fails too.
  EXPECT_EQ(rig.Calls(), (std::vector<HandlerCall>{Menu(param)})) << Describe(rig.Calls());
  ASSERT_NE(rig.handler->lastContextMenu(), nullptr);
  EXPECT_EQ(rig.handler->lastContextMenu()->popupCount(), 1);
  EXPECT_EQ(c->GetValue(), before);
  EXPECT_EQ(rig.Normalized(param), before);
  EXPECT_FALSE(rig.BubbleShown());
  EXPECT_FALSE(rig.Graphics()->IsCursorHidden());
  // A right press must not leave the control holding the mouse, or later movements would still go
  // to it.
  EXPECT_EQ(rig.Graphics()->GetCapturedControl(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Controls, RightClickTest,
                         ::testing::Values(kThresholdKnob, kOutputKnob, kBypassSwitch,
                                           kOversamplingSwitch, kMeterFace, kNeedle),
                         PosParamName);

TEST_F(MouseTest, RightClickOnTheBackgroundDoesNothing)
{
  // All other controls start at x 58 or further right, so this point lies on the background alone.
  // It has no parameter to open a menu for.
  rig.Click(10.f, 10.f, IMouseMod(false, true));
  EXPECT_TRUE(rig.Calls().empty()) << Describe(rig.Calls());
}

class SwitchDoubleClickTest : public MouseTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SwitchDoubleClickTest, DoubleClickLeavesTheSwitchAsItWas)
{
  IControl* c = rig.Control(GetParam());
  const int param = c->GetParamIdx();
  const double before = c->GetValue();
  // Holds because a switch has only the values 0 and 1.
  const double toggled = 1.0 - before;

  // The second press arrives as a double-click event but must toggle like a plain press. If it
  // were ignored, the switch would stay toggled; if it reset to the default, there would be no
  // second gesture.
  rig.DoubleClick(rig.SpotX(GetParam()), rig.SpotY(GetParam()));

  EXPECT_EQ(c->GetValue(), before);
  EXPECT_EQ(rig.Normalized(param), before);
  // Two presses, each a gesture of its own.
  EXPECT_EQ(Edits(rig.Calls()),
            (std::vector<HandlerCall>{Begin(param), Perform(param, toggled), End(param),
                                      Begin(param), Perform(param, before), End(param)}))
      << Describe(rig.Calls());
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchDoubleClickTest,
                         ::testing::Values(kMeterFace, kBypassSwitch, kSidechainSwitch,
                                           kOversamplingSwitch),
                         PosParamName);

TEST_F(MouseTest, HostValueDuringADragDoesNotMoveTheKnob)
{
  rig.HostSets(ParamIndex::Release, 0.5);
  IControl* knob = rig.Control(kReleaseKnob);
  const float x = EditorRig::MidX(knob);
  const float y = EditorRig::MidY(knob);
  const float h = knob->GetRECT().H();
  rig.Press(x, y);
  rig.Drag(x, y, 0.f, -h); // +0.25
  ASSERT_NEAR(knob->GetValue(), 0.75, 1e-9);

  // Sent while the button is down, so the knob keeps the user's 0.75 instead of jumping.
  rig.HostSets(ParamIndex::Release, 0.1);
  EXPECT_NEAR(knob->GetValue(), 0.75, 1e-9);
  // The drag goes on from where the knob is.
  rig.Drag(x, y, 0.f, h / 2.f);
  // Half a height down is 0.5 / 4 = 0.125, taken from 0.75. Starting from the host's 0.1 instead
  // would have ended at 0.
  EXPECT_NEAR(knob->GetValue(), 0.625, 1e-9);
  rig.Release(x, y);

  // The same value as before now moves the knob, because the gesture is over.
  rig.HostSets(ParamIndex::Release, 0.1);
  EXPECT_EQ(knob->GetValue(), 0.1);
}

TEST_F(MouseTest, HostAutomationMovesKnobsWithoutBubble)
{
  rig.HostSets(ParamIndex::Output, 0.3);
  EXPECT_EQ(rig.Control(kOutputKnob)->GetValue(), 0.3);
  EXPECT_FALSE(rig.BubbleShown());
  // Sending the host's own value back as an edit would let the two sides answer each other.
  EXPECT_TRUE(Edits(rig.Calls()).empty());
}

TEST_F(MouseTest, KnobEditReachesTheParameterAndItsReaction)
{
  rig.HostSets(ParamIndex::Release, 0.0);
  IControl* knob = rig.Control(kReleaseKnob);
  rig.Press(EditorRig::MidX(knob), EditorRig::MidY(knob));
  // Four heights from 0 reach exactly 1, which the parameter turns into its maximum of 500.
  rig.Drag(0, 0, 0, -knob->GetRECT().H() * 4.f);
  rig.Release(0, 0);
  EXPECT_EQ(rig.plug->GetParam(ParamIndex::Release)->Value(), 500.0);
  EXPECT_STREQ(rig.Bubble()->GetText(), "500 ms");
}

TEST_F(MouseTest, BackgroundClickOpensNoGesture)
{
  // A gesture needs a parameter, and the background has none, so both kinds of click must leave
  // the record empty.
  rig.Click(10.f, 10.f);
  rig.DoubleClick(10.f, 10.f);
  EXPECT_TRUE(rig.Calls().empty()) << Describe(rig.Calls());
}

} // namespace
} // namespace editor_test
