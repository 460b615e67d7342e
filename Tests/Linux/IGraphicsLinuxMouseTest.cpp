// The mouse as a user moves it over the editor's X11 window (faked through XTEST): presses,
// drags, releases, the right button, the wheel, modifiers, double-clicks, hovering, the locked
// hidden pointer (at any event rate), a second button during a drag, and an editor closed from
// inside its own mouse handling.

#include "LinuxTestSupport.h"

namespace tovrel_test
{
namespace
{

constexpr uint32_t kShiftL = 0xFFE1;
constexpr uint32_t kControlL = 0xFFE3;
constexpr uint32_t kAltL = 0xFFE9;

class IGraphicsLinuxMouse : public XvfbTest
{
protected:
  void SetUp() override
  {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    host = std::make_unique<EditorHost>();
    if (!host->probe.HasXTest())
      GTEST_SKIP() << "the X server has no XTEST";
    // The pointer starts over the host's window, away from the editor.
    host->probe.FakeMotion(host->parent.Window(), 900, 700);
  }

  // Opens the editor at a draw scale and waits until it shows.
  void Open(float drawScale = 1.f)
  {
    host->drawScale = drawScale;
    ASSERT_NE(host->Open(), nullptr);
    const float s = host->Graphics()->GetTotalScale();
    ASSERT_TRUE(
        host->PumpUntilPixel(static_cast<int>(60 * s), static_cast<int>(60 * s), RGB(kProbeColor)));
    window = host->Graphics()->GetWindow();
  }
  // The pointer to (x, y) editor points.
  void MoveTo(float x, float y)
  {
    const float s = host->Graphics()->GetTotalScale();
    host->probe.FakeMotion(window, static_cast<int>(x * s), static_cast<int>(y * s));
  }
  bool PumpUntilCalls(size_t n)
  {
    return host->PumpUntil([&] { return host->mouse && host->mouse->Kinds().size() >= n; });
  }

  std::unique_ptr<EditorHost> host;
  xcb_window_t window = XCB_NONE;
};

TEST_F(IGraphicsLinuxMouse, PressDragAndReleaseReachTheControlInEditorPoints)
{
  for (const float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    host = std::make_unique<EditorHost>();
    Open(scale);
    MoveTo(60, 70);
    host->probe.FakeButton(1, true);
    MoveTo(75, 100);
    host->probe.FakeButton(1, false);
    ASSERT_TRUE(PumpUntilCalls(3));
    const MouseProbe& m = *host->mouse;
    EXPECT_EQ(m.Kinds(), (std::vector<std::string>{"down", "drag", "up"}));
    const MouseCall* down = m.Last("down");
    EXPECT_FLOAT_EQ(down->x, 60.f);
    EXPECT_FLOAT_EQ(down->y, 70.f);
    EXPECT_TRUE(down->mod.L);
    EXPECT_FALSE(down->mod.R);
    const MouseCall* drag = m.Last("drag");
    EXPECT_FLOAT_EQ(drag->x, 75.f);
    EXPECT_FLOAT_EQ(drag->y, 100.f);
    EXPECT_FLOAT_EQ(drag->dX, 15.f);
    EXPECT_FLOAT_EQ(drag->dY, 30.f);
    EXPECT_TRUE(drag->mod.L);
    const MouseCall* up = m.Last("up");
    EXPECT_FLOAT_EQ(up->x, 75.f);
    EXPECT_FLOAT_EQ(up->y, 100.f);
    EXPECT_EQ(host->Graphics()->NXErrors(), 0);
  }
}

TEST_F(IGraphicsLinuxMouse, DragsGoOnOutsideTheWindowUntilRelease)
{
  Open();
  MoveTo(60, 70);
  host->probe.FakeButton(1, true);
  // Beyond the editor's right edge, over the host's window.
  MoveTo(EditorHost::kWidth + 100.f, 70);
  host->probe.FakeButton(1, false);
  ASSERT_TRUE(PumpUntilCalls(3));
  EXPECT_EQ(host->mouse->Kinds(), (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_FLOAT_EQ(host->mouse->Last("drag")->x, EditorHost::kWidth + 100.f);
  EXPECT_FLOAT_EQ(host->mouse->Last("up")->x, EditorHost::kWidth + 100.f);
}

TEST_F(IGraphicsLinuxMouse, TheRightButtonAsksTheHostForItsParameterMenu)
{
  Open(2.f);
  MoveTo(90, 100);
  host->probe.FakeClick(3);
  ASSERT_TRUE(host->PumpUntil([&] { return !host->delegate.menus.empty(); }));
  const TestDelegate::Menu& menu = host->delegate.menus.front();
  EXPECT_EQ(menu.paramIdx, 0);
  EXPECT_FLOAT_EQ(menu.x, 90.f);
  EXPECT_FLOAT_EQ(menu.y, 100.f);
  EXPECT_TRUE(host->mouse->Kinds().empty()) << "no press reaches the control";
}

TEST_F(IGraphicsLinuxMouse, TheWheelTurnsOneStepPerNotchAndOnlyVertically)
{
  Open();
  MoveTo(90, 100);
  // Buttons 6 and 7 (the horizontal wheel) and 2 (middle) come first and must leave no trace.
  for (const uint8_t button : {6, 7, 2, 4, 5, 4})
    host->probe.FakeClick(button);
  ASSERT_TRUE(PumpUntilCalls(3));
  host->PumpFor(50);
  std::vector<float> deltas;
  for (const MouseCall& c : host->mouse->calls)
  {
    if (c.kind == "wheel")
    {
      deltas.push_back(c.dX);
      EXPECT_FLOAT_EQ(c.x, 90.f);
      EXPECT_FLOAT_EQ(c.y, 100.f);
    }
  }
  EXPECT_EQ(deltas, (std::vector<float>{1.f, -1.f, 1.f}));
  EXPECT_EQ(host->mouse->Kinds(), (std::vector<std::string>{"wheel", "wheel", "wheel"}));
}

TEST_F(IGraphicsLinuxMouse, ReportsShiftControlAndAlt)
{
  Open();
  struct Case
  {
    uint32_t keysym;
    bool s, c, a;
  };
  const Case cases[] = {
      {kShiftL, true, false, false}, {kControlL, false, true, false}, {kAltL, false, false, true}};
  size_t n = 0;
  float x = 50.f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.keysym);
    // Apart from the last press, so that no two make a double-click.
    x += 20.f;
    MoveTo(x, 100);
    host->probe.FakeKey(c.keysym, true);
    host->probe.FakeClick(1);
    host->probe.FakeKey(c.keysym, false);
    n += 2;
    ASSERT_TRUE(PumpUntilCalls(n));
    const MouseCall* down = host->mouse->Last("down");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->mod.S, c.s);
    EXPECT_EQ(down->mod.C, c.c);
    EXPECT_EQ(down->mod.A, c.a);
    EXPECT_TRUE(down->mod.L);
  }
}

TEST_F(IGraphicsLinuxMouse, TwoQuickPressesInOnePlaceAreADoubleClick)
{
  Open(2.f);
  MoveTo(90, 100);
  host->probe.FakeClick(1);
  host->probe.FakeClick(1);
  ASSERT_TRUE(PumpUntilCalls(4));
  EXPECT_EQ(host->mouse->Kinds(), (std::vector<std::string>{"down", "up", "dbl", "up"}));
  const MouseCall* dbl = host->mouse->Last("dbl");
  EXPECT_FLOAT_EQ(dbl->x, 90.f);
  EXPECT_FLOAT_EQ(dbl->y, 100.f);

  // Quick again, but 10 pixels away: two single presses.
  host->mouse->calls.clear();
  MoveTo(60, 60);
  host->probe.FakeClick(1);
  host->probe.FakeMotion(window, 130, 120);
  host->probe.FakeClick(1);
  ASSERT_TRUE(PumpUntilCalls(4));
  EXPECT_EQ(host->mouse->Kinds(), (std::vector<std::string>{"down", "up", "down", "up"}));
}

TEST_F(IGraphicsLinuxMouse, HoveringTellsTheControlOfTheEnteringAndTheLeaving)
{
  host->delegate.mLayoutFunc = [this](IGraphics* g)
  {
    g->EnableMouseOver(true);
    g->AttachControl(new MouseProbe(g->GetBounds(), kBackColor));
    host->mouse = static_cast<MouseProbe*>(
        g->AttachControl(new MouseProbe(EditorHost::kProbeRect, kProbeColor, 0)));
  };
  Open(2.f);
  MoveTo(100, 110);
  ASSERT_TRUE(host->PumpUntil([&] { return host->mouse->Last("over"); }));
  EXPECT_FLOAT_EQ(host->mouse->Last("over")->x, 100.f);
  EXPECT_FLOAT_EQ(host->mouse->Last("over")->y, 110.f);
  EXPECT_FALSE(host->mouse->Last("over")->mod.L);
  // Out of the editor onto the host's window.
  host->probe.FakeMotion(host->parent.Window(), 900, 700);
  ASSERT_TRUE(host->PumpUntil([&] { return host->mouse->Last("out"); }));
  EXPECT_EQ(host->Graphics()->GetMouseOver(), nullptr);
}

TEST_F(IGraphicsLinuxMouse, ALockedHiddenPointerStaysWhereItWasWhileDragsCount)
{
  for (const float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    host = std::make_unique<EditorHost>();
    Open(scale);
    host->mouse->onDown = [&] { host->Graphics()->HideMouseCursor(true, true); };
    host->mouse->onUp = [&] { host->Graphics()->HideMouseCursor(false); };
    const int px = static_cast<int>(60 * scale);
    const int py = static_cast<int>(70 * scale);
    host->probe.FakeMotion(window, px, py);
    host->probe.FakeButton(1, true);
    ASSERT_TRUE(PumpUntilCalls(1));

    struct Step
    {
      int dxPx, dyPx;
    };
    const Step steps[] = {{20, 30}, {-10, 4}, {0, -16}};
    float x = 60.f;
    float y = 70.f;
    size_t drags = 0;
    for (const Step& step : steps)
    {
      host->probe.FakeMotion(window, px + step.dxPx, py + step.dyPx);
      ++drags;
      ASSERT_TRUE(PumpUntilCalls(1 + drags));
      // Brought back to where it was hidden.
      ASSERT_TRUE(
          host->PumpUntil([&] { return host->probe.Pointer(window) == std::pair(px, py); }));
      const MouseCall* drag = host->mouse->Last("drag");
      x += static_cast<float>(step.dxPx) / scale;
      y += static_cast<float>(step.dyPx) / scale;
      EXPECT_FLOAT_EQ(drag->dX, static_cast<float>(step.dxPx) / scale);
      EXPECT_FLOAT_EQ(drag->dY, static_cast<float>(step.dyPx) / scale);
      EXPECT_FLOAT_EQ(drag->x, x);
      EXPECT_FLOAT_EQ(drag->y, y);
    }
    host->probe.FakeButton(1, false);
    ASSERT_TRUE(PumpUntilCalls(2 + drags));
    // The warps' own movements made no drags.
    EXPECT_EQ(host->mouse->Kinds().size(), 2 + drags);
    EXPECT_EQ(host->probe.Pointer(window), std::pair(px, py));
    EXPECT_EQ(host->Graphics()->NXErrors(), 0);
  }
}

TEST_F(IGraphicsLinuxMouse, ALockedDragCountsEveryMovementOnceHoweverLateTheWarpIsSeen)
{
  // Movements in window pixels, as a mouse makes them; some bring the pointer back to the lock
  // point before the editor's warp there is handled, so the warp moves it nowhere.
  struct Move
  {
    int dxPx, dyPx;
  };
  const Move pattern[] = {{3, -2}, {-1, -4}, {2, 0}, {-2, 0}, {0, 5}, {0, -5}, {4, 4}, {-6, 1}};
  constexpr int kRounds = 5;
  for (const float scale : {1.f, 2.f})
  {
    // Sent all before the editor runs (a stalled main thread), or with the run loop turning
    // between them.
    for (const bool stalled : {true, false})
    {
      SCOPED_TRACE(std::to_string(scale) + (stalled ? ", stalled" : ", pumped"));
      host = std::make_unique<EditorHost>();
      Open(scale);
      host->mouse->onDown = [&] { host->Graphics()->HideMouseCursor(true, true); };
      host->mouse->onUp = [&] { host->Graphics()->HideMouseCursor(false); };
      MoveTo(60, 70);
      host->probe.FakeButton(1, true);
      ASSERT_TRUE(PumpUntilCalls(1));
      std::vector<Move> sent;
      for (int round = 0; round < kRounds; ++round)
      {
        for (const Move& move : pattern)
        {
          host->probe.FakeRelativeMotion(move.dxPx, move.dyPx);
          sent.push_back(move);
          if (!stalled)
            host->PumpFor(1);
        }
      }
      host->probe.FakeButton(1, false);
      ASSERT_TRUE(host->PumpUntil([&] { return host->mouse->Last("up"); }));

      // One drag per movement, each by that movement, in order.
      std::vector<const MouseCall*> drags;
      for (const MouseCall& c : host->mouse->calls)
        if (c.kind == "drag")
          drags.push_back(&c);
      ASSERT_EQ(drags.size(), sent.size());
      float x = 60.f;
      float y = 70.f;
      for (size_t i = 0; i < sent.size(); ++i)
      {
        SCOPED_TRACE(i);
        x += static_cast<float>(sent[i].dxPx) / scale;
        y += static_cast<float>(sent[i].dyPx) / scale;
        EXPECT_FLOAT_EQ(drags[i]->dX, static_cast<float>(sent[i].dxPx) / scale);
        EXPECT_FLOAT_EQ(drags[i]->dY, static_cast<float>(sent[i].dyPx) / scale);
        EXPECT_FLOAT_EQ(drags[i]->x, x);
        EXPECT_FLOAT_EQ(drags[i]->y, y);
      }
      EXPECT_FLOAT_EQ(host->mouse->Last("up")->x, x);
      EXPECT_FLOAT_EQ(host->mouse->Last("up")->y, y);
      const std::pair lockPoint(static_cast<int>(60 * scale), static_cast<int>(70 * scale));
      EXPECT_TRUE(host->PumpUntil([&] { return host->probe.Pointer(window) == lockPoint; }));
      EXPECT_EQ(host->Graphics()->NXErrors(), 0);
    }
  }
}

TEST_F(IGraphicsLinuxMouse, ASecondButtonDuringADragChangesNothing)
{
  Open();
  host->mouse->onDown = [&] { host->Graphics()->HideMouseCursor(true, true); };
  host->mouse->onUp = [&] { host->Graphics()->HideMouseCursor(false); };
  MoveTo(60, 70);
  host->probe.FakeButton(1, true);
  host->probe.FakeRelativeMotion(0, -3);
  ASSERT_TRUE(PumpUntilCalls(2));
  // The right button, then the middle one, pressed and released while the left one holds.
  for (const uint8_t button : {3, 2})
    host->probe.FakeClick(button);
  host->probe.FakeRelativeMotion(0, -3);
  ASSERT_TRUE(PumpUntilCalls(3));
  EXPECT_TRUE(host->delegate.menus.empty());
  // Still held where the press was.
  EXPECT_TRUE(host->PumpUntil([&] { return host->probe.Pointer(window) == std::pair(60, 70); }));
  host->probe.FakeButton(1, false);
  ASSERT_TRUE(PumpUntilCalls(4));
  EXPECT_EQ(host->mouse->Kinds(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_FLOAT_EQ(host->mouse->Last("up")->y, 64.f);
  EXPECT_TRUE(host->mouse->Last("drag")->mod.L);
}

TEST_F(IGraphicsLinuxMouse, MovesThePointerToEditorPointsAndSetsItsShape)
{
  Open(2.f);
  host->Graphics()->MoveMouseCursor(100.f, 50.f);
  EXPECT_TRUE(host->PumpUntil([&] { return host->probe.Pointer(window) == std::pair(200, 100); }));
  EXPECT_EQ(host->Graphics()->SetMouseCursor(ECursor::SIZENWSE), ECursor::ARROW);
  host->Graphics()->HideMouseCursor(true, false);
  host->Graphics()->HideMouseCursor(false);
  EXPECT_EQ(host->Graphics()->SetMouseCursor(ECursor::ARROW), ECursor::SIZENWSE);
  // The shapes and the invisible pointer were made without a protocol error.
  host->PumpFor(100);
  EXPECT_EQ(host->Graphics()->NXErrors(), 0);
}

TEST_F(IGraphicsLinuxMouse, AnEditorClosedFromItsOwnMouseHandlingStopsCleanly)
{
  Open();
  host->mouse->onDown = [&] { host->delegate.CloseWindow(); };
  MoveTo(60, 70);
  // More events queued behind the press, which must not be handled by a deleted context.
  host->probe.FakeButton(1, true);
  MoveTo(80, 90);
  host->probe.FakeButton(1, false);
  ASSERT_TRUE(host->PumpUntil([&] { return host->delegate.GetUI() == nullptr; }));
  host->PumpFor(100);
  EXPECT_EQ(host->runLoop->eventHandlerCount(), 0u);
  EXPECT_EQ(host->runLoop->timerCount(), 0u);
  EXPECT_TRUE(host->PumpUntil([&] { return host->parent.Children().empty(); }));
}

} // namespace
} // namespace tovrel_test
