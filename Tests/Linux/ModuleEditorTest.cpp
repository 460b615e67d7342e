// The real module's editor in a host's X11 window: the harness loads the bundle, plays host with
// a parent window, a frame and a run loop, attaches the view, pumps events and timers, finds the
// editor mapped at its size and showing the panel, removes it, and sees that every handler and
// timer has been given back. A user's mouse (through XTEST) then drags the knobs at any event
// rate and presses a second button during a drag.

#include "Harness/HostApplication.h"
#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPlugView.h"
#include "ModuleXvfbTest.h"
#include "RunLoopChecks.h"
#include "XProbe.h"

#include <algorithm>
#include <set>
#include <thread>

using namespace Steinberg;

namespace tovrel_test
{
namespace
{

constexpr int kWidth = 416;
constexpr int kHeight = 778;

class ModuleEditor : public FramedModuleTest
{
};

TEST_F(ModuleEditor, AttachesShowsAndRemovesTheEditorInTheHostsWindow)
{
  harness::X11ParentWindow parent(kWidth, kHeight, "Tovrel");
  ASSERT_TRUE(parent.IsOpen());
  frame->setOnResize([&](int w, int h) { parent.Resize(w, h); });
  XProbe probe(parent.Connection());

  auto view = IPtr<IPlugView>::adopt(plugin->controller()->createView("editor"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), kWidth);
  EXPECT_EQ(size.getHeight(), kHeight);
  ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
  ASSERT_EQ(view->attached(parent.ViewParent(), kPlatformTypeX11EmbedWindowID), kResultOk);

  const std::vector<xcb_window_t> children = parent.Children();
  ASSERT_EQ(children.size(), 1u);
  const xcb_window_t editor = children[0];
  ASSERT_TRUE(Pump(parent,
                   [&]
                   {
                     const auto state = probe.State(editor);
                     return state && state->mapState == XCB_MAP_STATE_VIEWABLE;
                   }));
  EXPECT_EQ(probe.State(editor)->width, kWidth);
  EXPECT_EQ(probe.State(editor)->height, kHeight);
  EXPECT_EQ(probe.Property32(editor, "_XEMBED_INFO"), (std::vector<uint32_t>{0u, 1u}));

  // The panel shows: mostly not black, and a picture rather than a flat fill.
  std::optional<Image> image;
  ASSERT_TRUE(Pump(parent,
                   [&]
                   {
                     image = probe.Capture(editor, 0, 0, kWidth, kHeight);
                     return image && image->CountNot(0x000000) > image->pixels.size() / 2;
                   }));
  EXPECT_GT(std::set<uint32_t>(image->pixels.begin(), image->pixels.end()).size(), 100u);

  // Served from the frame's run loop: the connection's descriptor and a 60 Hz redraw timer.
  EXPECT_EQ(loop->eventHandlerCount(), 1u);
  bool redrawTimer = false;
  for (const harness::RunLoopCall& call : loop->calls())
    redrawTimer |= call.kind == harness::RunLoopCall::Kind::RegisterTimer && call.interval == 16;
  EXPECT_TRUE(redrawTimer);
  EXPECT_GT(loop->timerCallbacks(), 0u);

  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(loop->eventHandlerCount(), 0u);
  EXPECT_TRUE(Pump(parent, [&] { return !probe.State(editor); })) << "the window is destroyed";
  EXPECT_TRUE(parent.Children().empty());

  view->setFrame(nullptr);
  view.reset();
  plugin.reset();
  ExpectAllGivenBack(*loop);
}

TEST_F(ModuleEditor, OpensAtTheHostsContentScale)
{
  struct Case
  {
    float factor;
    int pixelW, pixelH;
  };
  for (const Case& c : {Case{1.f, kWidth, kHeight}, Case{2.f, 2 * kWidth, 2 * kHeight}})
  {
    SCOPED_TRACE(c.factor);
    harness::X11ParentWindow parent(c.pixelW, c.pixelH, "Tovrel");
    ASSERT_TRUE(parent.IsOpen());
    XProbe probe(parent.Connection());
    auto view = IPtr<IPlugView>::adopt(plugin->controller()->createView("editor"));
    ASSERT_TRUE(view);
    auto scaling = queryAs<IPlugViewContentScaleSupport>(view.get());
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->setContentScaleFactor(c.factor), kResultOk);
    view->setFrame(frame.get());
    ASSERT_EQ(view->attached(parent.ViewParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(parent.Children().size(), 1u);
    const xcb_window_t editor = parent.Children()[0];
    EXPECT_TRUE(Pump(parent,
                     [&]
                     {
                       const auto state = probe.State(editor);
                       return state && state->width == c.pixelW && state->height == c.pixelH;
                     }));
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
  }
  plugin.reset();
  ExpectAllGivenBack(*loop);
}

constexpr uint32_t kShiftL = 0xFFE1;
constexpr Vst::ParamID kOutputId = 5;
// The "Output" knob's centre and its height (one frame of "KNOB.png").
constexpr int kOutputX = 305;
constexpr int kOutputY = 613;
constexpr double kKnobHeight = 106.0;

// The editor open in a host's window, worked with the mouse as a user works it.
class ModuleEditorMouse : public ModuleEditor
{
protected:
  void SetUp() override
  {
    ModuleEditor::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    parent = std::make_unique<harness::X11ParentWindow>(kWidth, kHeight, "Tovrel");
    ASSERT_TRUE(parent->IsOpen());
    probe = std::make_unique<XProbe>(parent->Connection());
    if (!probe->HasXTest())
      GTEST_SKIP() << "the X server has no XTEST";
    view = IPtr<IPlugView>::adopt(plugin->controller()->createView("editor"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(parent->ViewParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(parent->Children().size(), 1u);
    editor = parent->Children()[0];
    ASSERT_TRUE(Pump(*parent,
                     [&]
                     {
                       const auto image = probe->Capture(editor, 0, 0, kWidth, kHeight);
                       return image && image->CountNot(0x000000) > image->pixels.size() / 2;
                     }));
  }
  void TearDown() override
  {
    if (view)
    {
      view->removed();
      view->setFrame(nullptr);
      view.reset();
    }
    probe.reset();
    parent.reset();
    ModuleEditor::TearDown();
  }

  bool PumpUntilCall(harness::HandlerCall::Kind kind)
  {
    return Pump(*parent,
                [&]
                {
                  for (const harness::HandlerCall& call : handler->calls())
                    if (call.kind == kind)
                      return true;
                  return false;
                });
  }
  void PumpFor(int ms)
  {
    loop->runUntil(
        [&]
        {
          parent->Pump();
          return false;
        },
        std::chrono::milliseconds(ms));
  }
  // The values the host was sent for the parameter, in order.
  std::vector<double> Edits(Vst::ParamID id) const
  {
    std::vector<double> values;
    for (const harness::HandlerCall& call : handler->calls())
      if (call.kind == harness::HandlerCall::Kind::PerformEdit && call.id == id)
        values.push_back(call.value);
    return values;
  }
  size_t Count(harness::HandlerCall::Kind kind) const
  {
    const auto calls = handler->calls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [&](const auto& call) { return call.kind == kind; }));
  }

  std::unique_ptr<harness::X11ParentWindow> parent;
  std::unique_ptr<XProbe> probe;
  IPtr<IPlugView> view;
  xcb_window_t editor = XCB_NONE;
};

TEST_F(ModuleEditorMouse, EveryMovementOfAKnobDragCountsOnceAtAnyEventRate)
{
  // The gap between two movements: -1 sends them all before the editor runs again (as when the
  // host's main thread stalls); otherwise the run loop turns that long between them. A stall in
  // the middle of a drag sends half the movements at once after the first quarter.
  struct Case
  {
    const char* name;
    int gapMs;
    bool stallMidway;
  };
  const Case rates[] = {{"all at once", -1, false},
                        {"1 ms apart", 1, false},
                        {"4 ms apart", 4, false},
                        {"a stall mid-drag", 1, true}};
  constexpr int kMoves = 40;
  constexpr int kStep = -2; // points upward, the knob turns up
  for (const bool fine : {false, true})
  {
    for (const Case& rate : rates)
    {
      SCOPED_TRACE(std::string(rate.name) + (fine ? ", fine" : ""));
      // A fresh "Output" at its default, 0 dB.
      ASSERT_EQ(plugin->controller()->setParamNormalized(kOutputId, 0.5), kResultOk);
      handler->clear();
      probe->FakeMotion(editor, kOutputX, kOutputY);
      if (fine)
        probe->FakeKey(kShiftL, true);
      probe->FakeButton(1, true);
      ASSERT_TRUE(PumpUntilCall(harness::HandlerCall::Kind::BeginEdit));
      for (int i = 0; i < kMoves; ++i)
      {
        probe->FakeRelativeMotion(0, kStep);
        const bool stalled = rate.stallMidway && i >= kMoves / 4 && i < 3 * kMoves / 4;
        if (rate.gapMs >= 0 && !stalled)
          PumpFor(rate.gapMs);
      }
      probe->FakeButton(1, false);
      if (fine)
        probe->FakeKey(kShiftL, false);
      ASSERT_TRUE(PumpUntilCall(harness::HandlerCall::Kind::EndEdit));

      // -dy / (h x 4), ten times finer with Shift: each movement one equal step, the whole drag
      // the distance over the gearing.
      const double gearing = fine ? 40.0 : 4.0;
      const double step = -kStep / (kKnobHeight * gearing);
      const std::vector<double> edits = Edits(kOutputId);
      ASSERT_EQ(edits.size(), static_cast<size_t>(kMoves));
      double previous = 0.5;
      for (const double value : edits)
      {
        EXPECT_NEAR(value - previous, step, 1e-12);
        previous = value;
      }
      EXPECT_NEAR(edits.back(), 0.5 + kMoves * step, 1e-12);
      EXPECT_NEAR(edits.back(), fine ? 0.518868 : 0.688679, 5e-7);
      // The pointer is back where the press was.
      EXPECT_TRUE(
          Pump(*parent, [&] { return probe->Pointer(editor) == std::pair(kOutputX, kOutputY); }));
      // Apart from the next press, so that no two make a double-click. (Another place would not
      // do: the warp that shows the pointer again after the release may reach the server after
      // the next movement there.)
      std::this_thread::sleep_for(std::chrono::milliseconds(450));
    }
  }
}

TEST_F(ModuleEditorMouse, ASecondButtonDuringAKnobDragChangesNothing)
{
  const double step = 2.0 / (kKnobHeight * 4.0);
  ASSERT_EQ(plugin->controller()->setParamNormalized(kOutputId, 0.5), kResultOk);
  probe->FakeMotion(editor, kOutputX, kOutputY);
  probe->FakeButton(1, true);
  ASSERT_TRUE(PumpUntilCall(harness::HandlerCall::Kind::BeginEdit));
  probe->FakeRelativeMotion(0, -2);
  ASSERT_TRUE(Pump(*parent, [&] { return Edits(kOutputId).size() == 1; }));

  // The right button pressed and released while the left one holds the knob.
  probe->FakeButton(3, true);
  probe->FakeButton(3, false);
  probe->FakeRelativeMotion(0, -2);
  probe->FakeRelativeMotion(0, -2);
  ASSERT_TRUE(Pump(*parent, [&] { return Edits(kOutputId).size() == 3; }));
  EXPECT_EQ(Count(harness::HandlerCall::Kind::EndEdit), 0u) << "the gesture goes on";
  EXPECT_EQ(Count(harness::HandlerCall::Kind::CreateContextMenu), 0u);
  // Still hidden and held where the press was.
  EXPECT_TRUE(
      Pump(*parent, [&] { return probe->Pointer(editor) == std::pair(kOutputX, kOutputY); }));

  probe->FakeButton(1, false);
  ASSERT_TRUE(PumpUntilCall(harness::HandlerCall::Kind::EndEdit));
  EXPECT_NEAR(Edits(kOutputId).back(), 0.5 + 3 * step, 1e-12);
  using Kind = harness::HandlerCall::Kind;
  std::vector<Kind> kinds;
  for (const harness::HandlerCall& call : handler->calls())
    kinds.push_back(call.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::BeginEdit, Kind::PerformEdit, Kind::PerformEdit,
                                      Kind::PerformEdit, Kind::EndEdit}));
}

} // namespace
} // namespace tovrel_test
