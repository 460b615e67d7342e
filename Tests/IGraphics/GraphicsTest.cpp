/*
 * Drives a headless graphics context through its public calls and checks what its controls and its
 * delegate hear, and what ends up on the pixel surface. Probe controls and the delegate log their
 * calls as short strings, so many tests compare whole event lists and thereby check order and
 * absence as well. A freshly attached control is dirty, so tests that look at redraws tick once
 * first to settle it. Probes are handed to the context with new and are not deleted here; the raw
 * pointers stay usable while the context holds them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IBubbleControl.h"
#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

// The context is created at 416 x 778 points and scale 1, and the numbers in the tests below
// derive from that: half and double the size are the editor limits, and half and double the scale
// are the scale limits.
class GraphicsTest : public ::testing::Test
{
protected:
  GraphicsTest() : g(dlg, 416, 778, 60, 1.f)
  {
    // The order is minimum width, maximum width, minimum height, maximum height: 416 / 2 = 208 and
    // 416 * 2 = 832, 778 / 2 = 389 and 778 * 2 = 1556.
    dlg.SetEditorSizeLimits(208, 832, 389, 1556);
    // The numbers are default, minimum, maximum and step. With a range of 0..1 the plain and the
    // normalized value of a parameter are the same.
    for (int i = 0; i < dlg.NParams(); i++)
      dlg.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.01);
  }

  // Attaches a probe and forgets the attachment hooks it heard.
  ProbeControl* Add(const IRECT& r, int paramIdx = kNoParameter)
  {
    // AttachControl hands back the control it was given, typed as IControl, so casting back to the
    // probe type is valid.
    auto* c = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(r, paramIdx)));
    c->events.clear();
    return c;
  }

  // Must stay declared before g: the context keeps the delegate's address, and members are
  // destroyed in reverse order, so the delegate outlives it.
  RecordingDelegate dlg;
  IGraphicsHeadless g;
};

// Names of the controls drawn by the next tick.
std::vector<int> DrawnBy(IGraphicsHeadless& g, const std::vector<ProbeControl*>& controls,
                         IRECTList* pAreas = nullptr)
{
  // Compares draw counters around a single tick. The result holds indices into the given vector,
  // in that vector's order and not in drawing order, and a control drawn twice in the tick still
  // appears once.
  std::vector<int> before;
  for (auto* c : controls)
    before.push_back(c->nDraws);
  g.Tick(pAreas);
  std::vector<int> drawn;
  for (size_t i = 0; i < controls.size(); i++)
    if (controls[i]->nDraws != before[i])
      drawn.push_back(static_cast<int>(i));
  return drawn;
}

} // namespace

TEST_F(GraphicsTest, AttachControlRunsTheHooksInOrderAndOwnsTheControl)
{
  auto* c = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(IRECT(0, 0, 10, 10))));
  // The log is read right after the attaching call, so all four hooks have to run inside it and in
  // this order.
  EXPECT_EQ(c->events, (std::vector<std::string>{"init", "resize", "rescale", "attached"}));
  EXPECT_EQ(c->GetUI(), &g);
  EXPECT_EQ(c->GetDelegate(), &dlg);
  EXPECT_EQ(c->GetTag(), kNoTag);
  EXPECT_EQ(g.GetControlWithTag(kNoTag), nullptr) << "tag -1 registers nothing";

  IControl* tagged = g.AttachControl(new ProbeControl(IRECT(0, 0, 1, 1)), 7, "knobs");
  EXPECT_EQ(g.GetControlWithTag(7), tagged);
  EXPECT_STREQ(tagged->GetGroup(), "knobs");
  EXPECT_EQ(g.NControls(), 2);
  // Controls are appended, so the index follows the order of attachment.
  EXPECT_EQ(g.GetControl(1), tagged);
}

TEST_F(GraphicsTest, BackgroundGoesToTheFrontWithoutParameter)
{
  Add(IRECT(0, 0, 10, 10), 1);
  // The file is missing on purpose. A control is still inserted at index 0, which moves the probe
  // from 0 to 1, so an index taken before this call no longer fits.
  g.AttachBackground("NO-SUCH-FILE.png");
  ASSERT_EQ(g.NControls(), 2);
  IControl* bg = g.GetControl(0);
  EXPECT_EQ(bg, g.GetBackgroundControl());
  EXPECT_EQ(bg->GetParamIdx(), kNoParameter);
  EXPECT_TRUE(bg->GetRECT().Empty()) << "an image that is not found gives a control of size 0";
  EXPECT_EQ(bg->GetUI(), &g);
}

TEST_F(GraphicsTest, ResizeClampsSizeAndScale)
{
  struct Case
  {
    int w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  };
  // Scale is held to 0.5..2 and size to the editor limits, width and height apart: 100 x 2000
  // becomes 208 x 1556. NaN ends at 1, the scale that was set just before it.
  const Case cases[] = {
      {416, 778, 1.5f, 416, 778, 1.5f}, {416, 778, 0.2f, 416, 778, 0.5f},
      {416, 778, 3.0f, 416, 778, 2.0f}, {100, 2000, 1.f, 208, 1556, 1.f},
      {900, 300, 1.f, 832, 389, 1.f},   {416, 778, std::nanf(""), 416, 778, 1.f},
  };
  for (const Case& c : cases)
  {
    // Back to the same start for each case, so that no result depends on the case before.
    g.Resize(416, 778, 1.f, false);
    g.Resize(c.w, c.h, c.scale, true);
    EXPECT_EQ(g.Width(), c.expectW);
    EXPECT_EQ(g.Height(), c.expectH);
    EXPECT_EQ(g.GetDrawScale(), c.expectScale) << c.scale;
  }
}

TEST_F(GraphicsTest, ResizeTellsTheDelegateAndPlatformAndRedrawsAll)
{
  ProbeControl* c = Add(IRECT(0, 0, 10, 10));
  // Clears the mark left by attaching; otherwise the IsDirty check below would pass without the
  // resize doing anything.
  g.Tick();
  g.Resize(416, 778, 1.5f, true);
  ASSERT_EQ(dlg.resizes.size(), 1u);
  // The delegate is told the scaled size, not the points: 416 * 1.5 = 624 and 778 * 1.5 = 1167.
  EXPECT_EQ(dlg.resizes[0].w, 624);
  EXPECT_EQ(dlg.resizes[0].h, 1167);
  EXPECT_TRUE(dlg.resizes[0].needsPlatformResize);
  EXPECT_EQ(g.NPlatformResizes(), 1);
  EXPECT_TRUE(g.GetLastParentHasResized());
  // A new draw scale calls the resize hook alone; the rescale hook is not heard here.
  EXPECT_EQ(c->events, std::vector<std::string>{"resize"});
  EXPECT_TRUE(c->IsDirty());
  EXPECT_EQ(g.SurfacePixelWidth(), 624);
  EXPECT_EQ(g.SurfacePixelHeight(), 1167);

  // The same size and scale again: nothing.
  g.Resize(416, 778, 1.5f, true);
  EXPECT_EQ(dlg.resizes.size(), 1u);
  EXPECT_EQ(g.NPlatformResizes(), 1);
}

TEST_F(GraphicsTest, ResizeRunsTheLayoutOnlyWhenAskedTo)
{
  int layouts = 0;
  dlg.mLayoutFunc = [&](IGraphics*) { layouts++; };
  // The last argument decides whether a later resize runs the layout. With false the resize to 1.5
  // leaves the counter at 0; attaching a handle again with true switches it on.
  g.AttachCornerResizer(new ProbeControl(IRECT(396, 758, 416, 778)), EUIResizerMode::Scale, false);
  g.Resize(416, 778, 1.5f, true);
  EXPECT_EQ(layouts, 0);
  g.AttachCornerResizer(new ProbeControl(IRECT(396, 758, 416, 778)), EUIResizerMode::Scale, true);
  EXPECT_TRUE(g.GetLayoutOnResize());
  // The scale has to differ from the 1.5 set above, as a resize to the current size and scale is
  // dropped.
  g.Resize(416, 778, 2.f, true);
  EXPECT_EQ(layouts, 1);
}

TEST_F(GraphicsTest, ScaleLimitsFollowTheCreationScale)
{
  IGraphicsHeadless big(dlg, 416, 778, 60, 2.f);
  // The limits are half and double the scale given at creation: 2 gives 1..4, where the fixture's
  // 1 gives 0.5..2. A request for 0.5 is therefore raised to 1.
  EXPECT_EQ(big.GetMinScale(), 1.f);
  EXPECT_EQ(big.GetMaxScale(), 4.f);
  big.Resize(416, 778, 0.5f, false);
  EXPECT_EQ(big.GetDrawScale(), 1.f);
}

TEST_F(GraphicsTest, OnlyDirtyAreasAreRedrawnWithTheControlsOverlappingThem)
{
  ProbeControl* a = Add(IRECT(0, 0, 100, 100));
  ProbeControl* b = Add(IRECT(50, 50, 150, 150)); // overlaps a and c
  ProbeControl* c = Add(IRECT(140, 140, 200, 200));
  ProbeControl* far = Add(IRECT(300, 300, 320, 320));
  const std::vector<ProbeControl*> all{a, b, c, far};

  EXPECT_EQ(DrawnBy(g, all), (std::vector<int>{0, 1, 2, 3})) << "first tick draws everything";
  EXPECT_TRUE(DrawnBy(g, all).empty()) << "nothing dirty, nothing drawn";
  // Tick returns false when there was nothing to redraw.
  EXPECT_FALSE(g.Tick());

  a->SetDirty(false);
  IRECTList areas;
  // a covers 0..100 and b starts at 50, so b is redrawn although it is not dirty itself. c starts
  // at 140, outside the dirty area, and stays untouched.
  EXPECT_EQ(DrawnBy(g, all, &areas), (std::vector<int>{0, 1}));
  ASSERT_EQ(areas.Size(), 1);
  EXPECT_EQ(areas.Get(0), a->GetRECT()) << "only the changed control's area";
  EXPECT_FALSE(a->IsDirty());

  b->SetDirty(false);
  // b covers 50..150, which meets a below 100 and c above 140, so all three are drawn and the
  // distant control is not.
  EXPECT_EQ(DrawnBy(g, all), (std::vector<int>{0, 1, 2}));

  far->Hide(true);
  EXPECT_TRUE(DrawnBy(g, all).empty()) << "a hidden control is not drawn, its area is cleared";
}

TEST_F(GraphicsTest, RedrawClipsToTheDirtyArea)
{
  ProbeControl* under = Add(IRECT(0, 0, 100, 100));
  ProbeControl* top = Add(IRECT(40, 40, 60, 60));
  g.Tick();
  cairo_surface_t* s = g.GetSurface();
  // Pixels read as alpha, red, green, blue from the top byte down, so this is the opaque black of
  // a probe with its default colour.
  EXPECT_EQ(PixelAt(s, 10, 10), 0xFF000000u);
  // Paint over a pixel outside the dirty area; a clipped redraw must leave it alone.
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 10, 10, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(s);
  top->SetDirty(false);
  g.Tick();
  // The pixel lies inside the lower control (0..100) but outside the dirty area (40..60). Had the
  // redraw not been clipped, the lower control would have painted it black again.
  EXPECT_EQ(PixelAt(s, 10, 10), 0xFFFF0000u);
  // One draw from each tick. This shows that the lower control did run its drawing code, so it was
  // the clip that kept the red pixel and not a skipped draw.
  EXPECT_EQ(under->nDraws, 2);
}

TEST_F(GraphicsTest, PressGoesToTheLastControlThatCanTakeIt)
{
  ProbeControl* back = Add(IRECT(0, 0, 200, 200), 8);
  ProbeControl* front = Add(IRECT(50, 50, 150, 150), 6);

  // Each entry switches one state of the front control on or off. The lambdas hold references to
  // locals of this test, so they must not outlive it.
  const std::pair<const char*, std::function<void(bool)>> states[] = {
      {"normal", [](bool) {}},
      {"hidden", [&](bool on) { front->Hide(on); }},
      {"disabled", [&](bool on) { front->SetDisabled(on); }},
      {"ignoring", [&](bool on) { front->SetIgnoreMouse(on); }},
  };
  // The state is switched on before the click and off again after it, so the states do not add up
  // from one round to the next.
  for (const auto& [name, set] : states)
  {
    back->events.clear();
    front->events.clear();
    set(true);
    // The point 100, 100 lies in both rectangles, so the choice depends on attachment order and
    // state, not on position.
    g.OnMouseDown(100, 100, IMouseMod(true));
    g.OnMouseUp(100, 100, IMouseMod(true));
    const bool frontWins = std::string(name) == "normal";
    // Two events are the press and its release. The control that was passed over must hear
    // neither, not even the release.
    EXPECT_EQ(front->events.size(), frontWins ? 2u : 0u) << name;
    EXPECT_EQ(back->events.size(), frontWins ? 0u : 2u) << name;
    set(false);
  }
}

TEST_F(GraphicsTest, PressCapturesUntilReleaseAndBracketsTheGesture)
{
  ProbeControl* a = Add(IRECT(0, 0, 100, 100), 2);
  ProbeControl* b = Add(IRECT(100, 0, 200, 100), 3);

  // The first flag of IMouseMod is the left button, the second the right one.
  g.OnMouseDown(10, 10, IMouseMod(true));
  EXPECT_TRUE(g.ControlIsCaptured(a));
  g.OnMouseDrag(150, 10, 140, 0, IMouseMod(true)); // over b, still a's
  g.OnMouseDown(150, 10, IMouseMod(false, true));  // another button meanwhile: ignored,
  g.OnMouseUp(150, 10, IMouseMod(false, true));    // and its release too
  // The release of the right button must not end the capture, or the left drag would lose its
  // control halfway and the gesture would be closed too early.
  EXPECT_TRUE(g.ControlIsCaptured(a));
  EXPECT_EQ(dlg.events, std::vector<std::string>{"begin 2"});
  // With both buttons down the left one still holds the control, so the drag is delivered.
  g.OnMouseDrag(160, 10, 10, 0, IMouseMod(true, true));
  // The release comes at x = 160, over b. It still goes to a and closes a's gesture, which keeps
  // begin and end in pairs for the same parameter.
  g.OnMouseUp(160, 10, IMouseMod(true));
  EXPECT_FALSE(g.ControlIsCaptured(a));
  EXPECT_EQ(a->events, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_TRUE(b->events.empty());
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"begin 2", "end 2"}));

  g.OnMouseDrag(10, 10, 0, 0, IMouseMod(true)); // nothing holds the mouse now
  // Still the down, two drags and up from before: a drag without a capture is dropped even when
  // the pointer is over a control.
  EXPECT_EQ(a->events.size(), 4u);
}

TEST_F(GraphicsTest, RightClickAsksForTheHostMenuAndNothingElse)
{
  ProbeControl* bound = Add(IRECT(0, 0, 100, 100), 4);
  ProbeControl* unbound = Add(IRECT(100, 0, 200, 100));
  g.OnMouseDown(10, 10, IMouseMod(false, true));
  g.OnMouseUp(10, 10, IMouseMod(false, true));
  g.OnMouseDown(110, 10, IMouseMod(false, true));
  g.OnMouseUp(110, 10, IMouseMod(false, true));
  // Just one menu request comes from two right clicks, because the second control has no parameter
  // to ask about.
  EXPECT_EQ(dlg.events, std::vector<std::string>{"menu 4"});
  EXPECT_TRUE(bound->events.empty());
  EXPECT_TRUE(unbound->events.empty());
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(GraphicsTest, DoubleClickOpensNoGestureUnlessTakenAsAPress)
{
  ProbeControl* knob = Add(IRECT(0, 0, 100, 100), 0);
  // The default of 10 sits at the top of -30..10, so its normalized value is (10 + 30) / 40 = 1.0.
  // That is the value expected after the double click, and far from the starting 0.2.
  dlg.GetParam(0)->InitDouble("Threshold", 10.0, -30.0, 10.0, 0.1);
  knob->SetValue(0.2);
  g.OnMouseDblClick(10, 10, IMouseMod(true));
  g.OnMouseUp(10, 10, IMouseMod(true));
  // The knob hears the release after a double click too, yet no end is sent, since no begin was.
  EXPECT_EQ(knob->events, (std::vector<std::string>{"dbl", "up"}));
  EXPECT_EQ(dlg.events, std::vector<std::string>{"send 0"}) << "default sent, no gesture";
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);

  ProbeControl* sw = Add(IRECT(100, 0, 200, 100), 7);
  sw->SetMouseDblAsSingleClick(true);
  dlg.events.clear();
  g.OnMouseDblClick(110, 10, IMouseMod(true));
  g.OnMouseUp(110, 10, IMouseMod(true));
  // Compares the last two entries and leaves open what the control logged before them.
  EXPECT_EQ(sw->events.back(), "up");
  EXPECT_EQ(sw->events[sw->events.size() - 2], "down");
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"begin 7", "end 7"}));
}

TEST_F(GraphicsTest, WheelGoesToTheControlUnderThePointerWithoutGesture)
{
  ProbeControl* knob = Add(IRECT(0, 0, 100, 100), 1);
  g.OnMouseWheel(10, 10, IMouseMod(), 1.f);
  // No control lies at this point, so the wheel has no receiver; the call must simply do nothing.
  g.OnMouseWheel(300, 300, IMouseMod(), 1.f);
  EXPECT_EQ(knob->events.back(), "wheel");
  EXPECT_TRUE(dlg.events.empty());
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(GraphicsTest, MouseOverEnterAndLeaveOnlyWhenEnabledAndNeverForTheBackground)
{
  g.AttachBackground("NO-SUCH-FILE.png");
  // The missing image leaves the background with an empty rectangle, which the pointer could never
  // be over. Stretching it across the editor makes the later null check meaningful.
  g.GetBackgroundControl()->SetTargetAndDrawRECTs(IRECT(0, 0, 416, 778));
  ProbeControl* a = Add(IRECT(0, 0, 100, 100));
  ProbeControl* b = Add(IRECT(100, 0, 200, 100));

  g.OnMouseOver(10, 10, IMouseMod());
  EXPECT_TRUE(a->events.empty()) << "mouse-over events are off";

  g.EnableMouseOver(true);
  g.OnMouseOver(10, 10, IMouseMod());
  // A move within the same control: no second enter may be logged.
  g.OnMouseOver(20, 10, IMouseMod());
  g.OnMouseOver(110, 10, IMouseMod());
  EXPECT_EQ(a->events, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(b->events, std::vector<std::string>{"enter"});
  EXPECT_TRUE(b->GetMouseIsOver());

  g.OnMouseOver(300, 300, IMouseMod()); // over the background only
  EXPECT_EQ(g.GetMouseOver(), nullptr);
  EXPECT_FALSE(b->GetMouseIsOver());
  g.OnMouseOver(110, 10, IMouseMod());
  // The pointer leaves the editor altogether, which must also send a leave to the control it was
  // over.
  g.OnMouseOut();
  EXPECT_EQ(b->events.back(), "leave");
}

TEST_F(GraphicsTest, TheResizerTakesPressesAndHoverFirst)
{
  // Covers the whole editor including the corner, so it would take the press if the handle were
  // not asked first.
  ProbeControl* under = Add(IRECT(0, 0, 416, 778), 5);
  auto* resizer = new ProbeControl(IRECT(396, 758, 416, 778));
  g.AttachCornerResizer(resizer, EUIResizerMode::Scale, false);
  EXPECT_EQ(g.NControls(), 1) << "the handle stays out of the list";
  EXPECT_EQ(g.GetCornerResizer(), resizer);
  EXPECT_EQ(resizer->GetUI(), &g);

  g.OnMouseOver(400, 760, IMouseMod()); // without mouse-over events too
  EXPECT_TRUE(resizer->GetMouseIsOver());
  g.OnMouseDown(400, 760, IMouseMod(true));
  EXPECT_TRUE(g.ControlIsCaptured(resizer));
  g.OnMouseUp(400, 760, IMouseMod(true));
  EXPECT_TRUE(dlg.events.empty()) << "the handle has no parameter";
  EXPECT_TRUE(std::find(under->events.begin(), under->events.end(), "down") == under->events.end());

  // Drawn after the list.
  under->SetDirty(false);
  resizer->SetDirty(false);
  g.Tick();
  EXPECT_EQ(PixelAt(g.GetSurface(), 410, 770), 0xFF000000u);
}

TEST_F(GraphicsTest, SetDirtyWithActionSendsUpdatesPeersThenRunsTheAction)
{
  ProbeControl* knob = Add(IRECT(0, 0, 10, 10), 8);
  ProbeControl* peer = Add(IRECT(20, 0, 30, 10), 8);
  ProbeControl* other = Add(IRECT(40, 0, 50, 10), 7);
  g.Tick();
  std::vector<std::string> order;
  // The checks sit inside the action because the order can be observed only while it runs;
  // afterwards the send and the peer update are done in either case.
  knob->SetActionFunction(
      [&](IControl* c)
      {
        order.push_back("action");
        EXPECT_EQ(c, knob);
        EXPECT_DOUBLE_EQ(peer->GetValue(), 1.0) << "peers move before the action";
        EXPECT_EQ(dlg.events, std::vector<std::string>{"send 8"}) << "sent before the action";
      });

  // SetValue alone stores 1.7 as it is. SetDirty(true) then limits it to 1.0, sends it, moves the
  // peer bound to the same parameter 8 and runs the action.
  knob->SetValue(1.7);
  knob->SetDirty(true);
  EXPECT_EQ(order, std::vector<std::string>{"action"});
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0) << "limited to 0..1";
  EXPECT_DOUBLE_EQ(dlg.lastSent, 1.0);
  EXPECT_TRUE(peer->IsDirty());
  EXPECT_FALSE(other->IsDirty());

  // Without the flag: only marked.
  dlg.events.clear();
  knob->SetValue(1.5);
  knob->SetDirty(false);
  EXPECT_EQ(order.size(), 1u);
  EXPECT_TRUE(dlg.events.empty());
  // Limiting belongs to the path that sends the value, so 1.5 stays out of range here.
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.5);
}

TEST_F(GraphicsTest, ValuesFromTheDelegateAreIgnoredWhileTheControlIsHeld)
{
  ProbeControl* knob = Add(IRECT(0, 0, 10, 10), 3);
  int actions = 0;
  knob->SetActionFunction([&](IControl*) { actions++; });
  g.Tick();

  knob->SetValueFromDelegate(0.25);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);
  EXPECT_TRUE(knob->IsDirty());
  // Clears the mark of the first change, so that the next check sees whether the repeated 0.25
  // sets it again.
  g.Tick();
  knob->SetValueFromDelegate(0.25);
  EXPECT_FALSE(knob->IsDirty()) << "an unchanged value is not redrawn";

  g.OnMouseDown(5, 5, IMouseMod(true));
  // The press captured the knob. A value arriving now is dropped so that it does not pull the knob
  // away from the user's hand; the test sends 0.75 again after the release.
  knob->SetValueFromDelegate(0.75);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);
  g.OnMouseUp(5, 5, IMouseMod(true));
  knob->SetValueFromDelegate(0.75);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.75);
  EXPECT_EQ(actions, 0) << "values from the plug-in side never run the action";
}

TEST_F(GraphicsTest, ScreenScaleRescalesControlsAndTheBackBuffer)
{
  ProbeControl* c = Add(IRECT(0, 0, 10, 10));
  g.SetScreenScale(2.f);
  EXPECT_EQ(c->events, std::vector<std::string>{"rescale"});
  EXPECT_EQ(g.SurfacePixelWidth(), 832);
  g.Resize(416, 778, 1.5f, false);
  // Draw scale and screen scale multiply: 416 * 1.5 * 2 = 1248 pixels, and the total scale is 3.
  EXPECT_EQ(g.SurfacePixelWidth(), 1248);
  EXPECT_EQ(g.GetTotalScale(), 3.f);
  g.SetScreenScale(0.f);
  EXPECT_EQ(g.GetScreenScale(), 2.f) << "a scale of 0 is no density";
}

TEST_F(GraphicsTest, TheScreenScaleStaysWithinItsRange)
{
  struct Case
  {
    float given;
    float result; // after a scale of 2
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Finite positive values are limited to 0.25..8. NaN, the infinities, zero and negative values
  // are refused, which leaves the previous scale of 2 in place.
  const Case cases[] = {{1.25f, 1.25f}, {0.25f, 0.25f}, {8.f, 8.f},      {0.1f, 0.25f},
                        {30.f, 8.f},    {3e9f, 8.f},    {1e-30f, 0.25f}, {nan, 2.f},
                        {inf, 2.f},     {-inf, 2.f},    {0.f, 2.f},      {-1.f, 2.f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.given);
    // Starting from 2, which is neither limit, tells a refused value from a limited one.
    g.SetScreenScale(2.f);
    g.SetScreenScale(c.given);
    // Draw scale is 1 here, so the width is 416 times the screen scale: 104 pixels at 0.25, 520 at
    // 1.25 and 3328 at 8.
    EXPECT_EQ(g.GetScreenScale(), c.result);
    // The back buffer follows, at most 8 pixels a point.
    EXPECT_EQ(g.SurfacePixelWidth(), static_cast<int>(std::lround(416 * c.result)));
  }
}

TEST_F(GraphicsTest, StringsAreCopied)
{
  std::string id = "com.quillmere.tovrel";
  std::string sub = "Tovrel";
  g.SetBundleID(id.c_str());
  g.SetSharedResourcesSubPath(sub.c_str());
  // Overwrites or releases the characters that were passed in. Had the context kept the pointers,
  // the checks below would no longer find the original text.
  id.assign("xxxxxxxxxxxxxxxxxxxxxx");
  sub.assign("yyyyyy");
  EXPECT_STREQ(g.GetBundleID(), "com.quillmere.tovrel");
  EXPECT_STREQ(g.GetSharedResourcesSubPath(), "Tovrel");
  EXPECT_FALSE(g.PlatformSupportsMultiTouch());
}
