// The editor's X11 window under a private X server: opening inside the host's window, its
// size at each scale, the XEmbed and focus properties, what it shows, resizing, exposure, and
// closing with everything given back to the host's run loop.

#include "LinuxTestSupport.h"
#include "RunLoopChecks.h"

#include <dirent.h>

#include <set>

namespace tovrel_test
{
namespace
{

using harness::RunLoopCall;
using Kind = RunLoopCall::Kind;

// Gives a number that is only good for comparing with another call: besides the open descriptors
// it counts "." and ".." and the descriptor that opendir itself holds while reading. With 10
// descriptors open the result is 13. That surplus is the same on each call, so a difference
// between two results is a real gain or loss. If the directory can't be opened the result is 0.
size_t OpenDescriptorCount()
{
  size_t n = 0;
  if (DIR* dir = opendir("/proc/self/fd"))
  {
    while (readdir(dir))
      n++;
    closedir(dir);
  }
  return n;
}

// Adds nothing to the base fixture but a name for the test group. Each test builds its own
// EditorHost, so sizes, scales and callbacks can be set before the editor opens.
class IGraphicsLinuxWindow : public XvfbTest
{
};

TEST_F(IGraphicsLinuxWindow, OpensAMappedChildOfTheHostWindowAtThePixelSizeOfEachScale)
{
  struct Case
  {
    int w, h;
    float drawScale, screenScale;
    int pixelW, pixelH;
  };
  // The expected pixels are points times draw scale times screen scale: 416 x 1.5 = 624 and 778 x
  // 1.5 = 1167. The second and third rows swap the two scales and must give the same window; in
  // the fifth, 0.5 and 2 cancel out and leave 300 x 200.
  const Case cases[] = {{416, 778, 1.f, 1.f, 416, 778},  {416, 778, 2.f, 1.f, 832, 1556},
                        {416, 778, 1.f, 2.f, 832, 1556}, {416, 778, 1.5f, 1.f, 624, 1167},
                        {300, 200, 0.5f, 2.f, 300, 200}, {300, 200, 2.f, 2.f, 1200, 800}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message()
                 << c.w << "x" << c.h << " draw " << c.drawScale << " screen " << c.screenScale);
    EditorHost host;
    ASSERT_TRUE(host.parent.IsOpen());
    host.width = c.w;
    host.height = c.h;
    host.drawScale = c.drawScale;
    host.screenScale = c.screenScale;
    void* handle = host.Open();
    ASSERT_NE(handle, nullptr);
    const xcb_window_t window = host.Graphics()->GetWindow();
    // The handle is the X window id cast to a pointer. It is a number to compare, not an address
    // to read through.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handle), window);

    // Mapping is done by the server in its own time, so the state has to be polled. Viewable asks
    // for more than mapped: each ancestor must be mapped too, so this also covers the host's
    // window.
    ASSERT_TRUE(host.PumpUntil(
        [&]
        {
          const auto state = host.probe.State(window);
          return state && state->mapState == XCB_MAP_STATE_VIEWABLE;
        }));
    const auto state = host.probe.State(window);
    EXPECT_EQ(state->parent, host.parent.Window());
    EXPECT_EQ(state->width, c.pixelW);
    EXPECT_EQ(state->height, c.pixelH);
    // Comparing the whole list also rules out a second, stray child window.
    EXPECT_EQ(host.parent.Children(), std::vector<xcb_window_t>{window});
    EXPECT_EQ(host.Graphics()->WindowPixelWidth(), c.pixelW);
    EXPECT_EQ(host.Graphics()->WindowPixelHeight(), c.pixelH);
  }
}

TEST_F(IGraphicsLinuxWindow, SaysItIsMappedThroughXEmbedAndAsksForNoKeyboardFocus)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  const xcb_window_t window = host.Graphics()->GetWindow();
  host.probe.Sync();
  // The two words are the XEmbed protocol version, 0, and the flags, where bit 0 says that the
  // client wants to be mapped.
  EXPECT_EQ(host.probe.Property32(window, "_XEMBED_INFO"), (std::vector<uint32_t>{0u, 1u}));
  // Word 0 holds flags and word 1 the input field. The field counts only when bit 0 of the flags
  // is set, so both are checked: a 0 in word 1 alone would not refuse the focus. The size check
  // comes first because the lines after it index the vector.
  const std::vector<uint32_t> hints = host.probe.Property32(window, "WM_HINTS");
  ASSERT_GE(hints.size(), 2u);
  EXPECT_TRUE(hints[0] & 1u) << "input hint given";
  EXPECT_EQ(hints[1], 0u) << "input hint false";
  EXPECT_TRUE(host.probe.Property32(window, "WM_PROTOCOLS").empty()) << "no WM_TAKE_FOCUS";
}

TEST_F(IGraphicsLinuxWindow, ShowsTheControlsAtTheirPlacesAtEachScale)
{
  for (const float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    EditorHost host;
    host.drawScale = scale;
    ASSERT_NE(host.Open(), nullptr);
    const IRECT r = EditorHost::kProbeRect;
    // Just inside and just outside each edge of the probe control, in window pixels.
    struct Sample
    {
      float x, y;
      uint32_t rgb;
    };
    // Positions are in editor points and are multiplied by the scale when read: one point inside
    // an edge is one pixel at scale 1 and two at scale 2. The last sample is near the window's far
    // corner, where a back buffer of the wrong size would show.
    const Sample samples[] = {
        {r.L + 1.f, r.T + 1.f, RGB(kProbeColor)},
        {r.R - 1.f, r.B - 1.f, RGB(kProbeColor)},
        {r.L - 1.f, r.MH(), RGB(kBackColor)},
        {r.R + 1.f, r.MH(), RGB(kBackColor)},
        {r.MW(), r.T - 1.f, RGB(kBackColor)},
        {r.MW(), r.B + 1.f, RGB(kBackColor)},
        {EditorHost::kWidth - 1.f, EditorHost::kHeight - 1.f, RGB(kBackColor)}};
    // The capture below is taken once, so the first drawing must have reached the window before
    // it.
    ASSERT_TRUE(host.PumpUntilPixel(static_cast<int>(r.MW() * scale),
                                    static_cast<int>(r.MH() * scale), RGB(kProbeColor)));
    const int pw = static_cast<int>(EditorHost::kWidth * scale);
    const int ph = static_cast<int>(EditorHost::kHeight * scale);
    const auto image = host.CaptureEditor(pw, ph);
    ASSERT_TRUE(image);
    for (const Sample& s : samples)
    {
      const int px = static_cast<int>(s.x * scale);
      const int py = static_cast<int>(s.y * scale);
      EXPECT_EQ(image->At(px, py), s.rgb) << "at pixel " << px << "," << py;
    }
    // Every pixel is one of the two colours: nothing is left undrawn.
    size_t others = 0;
    // Each comparison adds 0 or 1. A blended pixel along the probe's edge would count as well, so
    // the control's edges must fall on whole pixels at both scales.
    for (const uint32_t p : image->pixels)
      others += p != RGB(kBackColor) && p != RGB(kProbeColor);
    EXPECT_EQ(others, 0u);
  }
}

TEST_F(IGraphicsLinuxWindow, ShowsTheBackgroundBitmapOfTheResources)
{
  for (const float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    EditorHost host(1280, 1024);
    host.width = 416;
    host.height = 778;
    host.screenScale = scale;
    // The previous factory is copied out first because the new one calls it. Calling the member
    // from inside its own replacement would recurse without end.
    const auto base = host.delegate.mMakeGraphicsFunc;
    host.delegate.mMakeGraphicsFunc = [&]
    {
      IGraphics* g = base();
      // Set while the context is being made, so that the path is known by the time the layout asks
      // for BG.png.
      g->SetResourcesPath(TOVREL_RESOURCES_DIR);
      return g;
    };
    host.delegate.mLayoutFunc = [](IGraphics* g) { g->AttachBackground("BG.png"); };
    ASSERT_NE(host.Open(), nullptr);
    ASSERT_TRUE(host.Graphics()->GetBackgroundControl());
    // The part of the window on the 1280 x 1024 screen.
    const int pw = static_cast<int>(416 * scale);
    // At scale 1 the full 778 rows are read. At scale 2 the window is 1556 pixels high and only
    // the first 1024 are on the screen, while its 832 columns still fit in 1280.
    const int ph = std::min(1024, static_cast<int>(778 * scale));
    // Declared outside the wait so that the capture which passed is the one whose colours are
    // counted afterwards.
    std::optional<Image> image;
    ASSERT_TRUE(host.PumpUntil(
        [&]
        {
          image = host.CaptureEditor(pw, ph);
          // At scale 1 that means more than 161824 of the 323648 pixels are not black, which tells
          // a drawn picture from a window still empty.
          return image && image->CountNot(0x000000) > image->pixels.size() / 2;
        }));
    // A picture, not a flat fill.
    std::set<uint32_t> colours(image->pixels.begin(), image->pixels.end());
    EXPECT_GT(colours.size(), 100u);
  }
}

TEST_F(IGraphicsLinuxWindow, RedrawsOnlyTheControlsThatChanged)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(kProbeColor)));
  // Control 0 is the one attached first. The cast is unchecked, so the layout must go on attaching
  // a MouseProbe as its background.
  MouseProbe* background = static_cast<MouseProbe*>(host.Graphics()->GetControl(0));
  // Both counts are taken after the first drawing has shown, so the checks below compare against
  // them and not against zero.
  const int backgroundDraws = background->nDraws;
  const int probeDraws = host.mouse->nDraws;
  // Long enough for several turns of the 16 ms timer, so a needless redraw would have its chance
  // to happen.
  host.PumpFor(100);
  EXPECT_EQ(host.mouse->nDraws, probeDraws) << "nothing changed, nothing drawn";

  const IColor green(255, 0, 200, 0);
  host.mouse->SetColor(green);
  ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(green)));
  // Exactly one more: a single colour change must not be drawn again on later timer turns.
  EXPECT_EQ(host.mouse->nDraws, probeDraws + 1);
  // The background lies under the changed area, so it is drawn again (clipped to it).
  EXPECT_EQ(background->nDraws, backgroundDraws + 1);
  const auto image = host.CaptureEditor(EditorHost::kWidth, EditorHost::kHeight);
  ASSERT_TRUE(image);
  // This pixel lies outside the probe, so it shows that the clipped redraw left the rest of the
  // window as it was.
  EXPECT_EQ(image->At(10, 10), RGB(kBackColor));
}

TEST_F(IGraphicsLinuxWindow, ShowsAgainFromTheBackBufferWhenUncovered)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(kProbeColor)));
  const int draws = host.mouse->nDraws;
  {
    // Another top-level window over the editor wipes what it showed there.
    harness::X11ParentWindow cover(EditorHost::kWidth, EditorHost::kHeight, "cover");
    ASSERT_TRUE(cover.IsOpen());
    // Waiting for black proves that the cover really hid this pixel. Without it the wait after the
    // block could succeed at once, with the editor never covered. The cover closes at the end of
    // this block.
    ASSERT_TRUE(host.PumpUntilPixel(60, 60, 0x000000));
  }
  ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(kProbeColor)));
  EXPECT_EQ(host.mouse->nDraws, draws) << "copied from the back buffer, not drawn again";
}

TEST_F(IGraphicsLinuxWindow, FollowsResizesAndScreenScaleChangesWhileOpen)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  // Read once and used through all the steps: a size change must keep the same X window, not
  // replace it.
  const xcb_window_t window = host.Graphics()->GetWindow();
  ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(kProbeColor)));

  struct Step
  {
    std::function<void(IGraphicsLinux&)> change;
    int pixelW, pixelH;
  };
  // The steps build on each other from 300 x 200 points. Draw scale 2 gives 600 x 400; screen
  // scale 1.5 on top of it gives 900 x 600; draw scale back to 1 leaves the screen scale, so 450 x
  // 300.
  const Step steps[] = {
      {[](IGraphicsLinux& g) { g.Resize(EditorHost::kWidth, EditorHost::kHeight, 2.f); }, 600, 400},
      {[](IGraphicsLinux& g) { g.SetScreenScale(1.5f); }, 900, 600},
      {[](IGraphicsLinux& g) { g.Resize(EditorHost::kWidth, EditorHost::kHeight, 1.f); }, 450, 300},
  };
  for (const Step& step : steps)
  {
    step.change(*host.Graphics());
    ASSERT_TRUE(host.PumpUntil(
        [&]
        {
          const auto state = host.probe.State(window);
          return state && state->width == step.pixelW && state->height == step.pixelH;
        }))
        << step.pixelW << "x" << step.pixelH;
    // The probe's bottom-right corner at the new scale, drawn anew.
    const float s = host.Graphics()->GetTotalScale();
    const IRECT r = EditorHost::kProbeRect;
    // The total scale is 2, 3 and 1.5 in turn. One point inside the corner must have the probe's
    // colour and one point outside the background's, so contents left at the old scale would fail.
    EXPECT_TRUE(host.PumpUntilPixel(static_cast<int>((r.R - 1.f) * s),
                                    static_cast<int>((r.B - 1.f) * s), RGB(kProbeColor)));
    EXPECT_TRUE(host.PumpUntilPixel(static_cast<int>((r.R + 1.f) * s),
                                    static_cast<int>((r.B + 1.f) * s), RGB(kBackColor)));
  }
}

TEST_F(IGraphicsLinuxWindow, RegistersItsDescriptorAndA60HzTimerAndGivesThemBackOnClose)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  IGraphicsLinux* g = host.Graphics();
  // Kept as a plain id because the context can't be asked for it once the editor is closed, and
  // the check for the destroyed window needs it.
  const xcb_window_t window = g->GetWindow();
  EXPECT_EQ(host.runLoop->eventHandlerCount(), 1u);
  EXPECT_EQ(host.runLoop->watchedDescriptors().size(), 1u);
  ASSERT_EQ(host.runLoop->timerCount(), 1u);
  const RunLoopCall* timer = nullptr;
  for (const RunLoopCall& call : host.runLoop->calls())
  {
    if (call.kind == Kind::RegisterTimer)
      timer = &call;
  }
  ASSERT_NE(timer, nullptr);
  // 1000 / 60 is 16.67, and the interval is in whole milliseconds, so 16.
  EXPECT_EQ(timer->interval, 16u);
  EXPECT_EQ(g->TimerIntervalMs(), 16u);

  host.PumpFor(100);
  EXPECT_GT(host.runLoop->timerCallbacks(), 0u);

  host.Close();
  EXPECT_EQ(host.delegate.GetUI(), nullptr);
  ExpectAllGivenBack(*host.runLoop);
  // The server destroys the window in its own time, hence the wait until it has no state to report
  // for this id.
  EXPECT_TRUE(host.PumpUntil([&] { return !host.probe.State(window); })) << "window destroyed";
  EXPECT_TRUE(host.parent.Children().empty());
}

TEST_F(IGraphicsLinuxWindow, OpensAndClosesAgainAndAgainLeavingNothingBehind)
{
  EditorHost host;
  // A first cycle, so that what the libraries set up once for good is in place.
  ASSERT_NE(host.Open(), nullptr);
  host.Close();
  const size_t descriptors = OpenDescriptorCount();
  for (int i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(host.Open(), nullptr);
    const xcb_window_t window = host.Graphics()->GetWindow();
    ASSERT_TRUE(host.PumpUntilPixel(60, 60, RGB(kProbeColor)));
    host.Close();
    ExpectAllGivenBack(*host.runLoop);
    EXPECT_TRUE(host.PumpUntil([&] { return !host.probe.State(window); }));
    // Checked in each round against the count from after the first cycle, so one descriptor left
    // open per opening would show as one too many in round 0.
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the X connection was closed";
  }
  EXPECT_TRUE(host.parent.Children().empty());
}

TEST_F(IGraphicsLinuxWindow, OpensNothingWithoutRunLoopParentOrServer)
{
  struct Case
  {
    const char* what;
    bool runLoop;
    // An empty optional and 0 are different cases: 0 is passed on as a null parent, and only an
    // empty one is replaced by the host's window.
    std::optional<uintptr_t> parent; // nullopt: the host's window
    const char* display;             // null: the test server
  };
  const Case cases[] = {{"no run loop", false, std::nullopt, nullptr},
                        {"no parent", true, 0u, nullptr},
                        {"a parent that is no window", true, 0x7FFFFFu, nullptr},
                        {"no X server", true, std::nullopt, ":4095"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EditorHost host;
    host.giveRunLoop = c.runLoop;
    // Copied into a string because setenv may change or move the text that getenv points to.
    const std::string display = std::getenv("DISPLAY");
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    void* parent = c.parent ? reinterpret_cast<void*>(*c.parent) : host.parent.ViewParent();
    void* handle = host.delegate.OpenWindow(parent);
    // Put back straight after the attempt, whether it was changed or not, since the second opening
    // in this case needs the test server again.
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(host.Graphics(), nullptr) << "a context that did not open is not kept";
    EXPECT_TRUE(host.parent.Children().empty());
    ExpectAllGivenBack(*host.runLoop);
    // Nothing stands in the way of the next opening, with all it needs.
    host.giveRunLoop = true;
    EXPECT_NE(host.delegate.OpenWindow(host.parent.ViewParent()), nullptr);
    EXPECT_EQ(host.parent.Children().size(), 1u);
    host.Close();
    ExpectAllGivenBack(*host.runLoop);
  }
}

TEST_F(IGraphicsLinuxWindow, MovesToAnotherRunLoopWhileOpen)
{
  EditorHost host;
  ASSERT_NE(host.Open(), nullptr);
  // adopt takes over the reference that new created, without adding another.
  auto other = Steinberg::IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  host.Graphics()->SetRunLoop(other.get());
  // Checked without pumping in between: the old loop must have lost its handlers by the time
  // SetRunLoop returns.
  ExpectAllGivenBack(*host.runLoop);
  EXPECT_EQ(other->eventHandlerCount(), 1u);
  EXPECT_EQ(other->timerCount(), 1u);

  // The window is served from the new loop now.
  const IColor green(255, 0, 200, 0);
  host.mouse->SetColor(green);
  // The new loop is run directly, as the editor's timer and descriptor are registered there.
  EXPECT_TRUE(other->runUntil(
      [&]
      {
        // Captures a single pixel, so At(0, 0) is the window's pixel (60, 60).
        const auto image = host.probe.Capture(host.Graphics()->GetWindow(), 60, 60, 1, 1);
        return image && image->At(0, 0) == RGB(green);
      },
      std::chrono::seconds(10)));
  // Closed by hand because locals are destroyed in reverse order: other would let go of its loop
  // before host is torn down.
  host.Close();
  ExpectAllGivenBack(*other);
}

// A run loop that keeps the handlers it was given, as a host may, to call them late.
class KeepingRunLoop : public harness::RunLoop
{
public:
  // The IPtr adds a reference, so the handler object outlives its unregistering. Forwarding to the
  // base keeps the real registration and its counts working.
  Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                          Steinberg::Linux::FileDescriptor fd) override
  {
    events.push_back(Steinberg::IPtr<Steinberg::Linux::IEventHandler>(handler));
    return harness::RunLoop::registerEventHandler(handler, fd);
  }
  Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::Linux::TimerInterval ms) override
  {
    timers.push_back(Steinberg::IPtr<Steinberg::Linux::ITimerHandler>(handler));
    return harness::RunLoop::registerTimer(handler, ms);
  }
  // Unregistering does not shorten these lists, so a handler can still be called from here after
  // the editor has given it up.
  std::vector<Steinberg::IPtr<Steinberg::Linux::IEventHandler>> events;
  std::vector<Steinberg::IPtr<Steinberg::Linux::ITimerHandler>> timers;
};

TEST_F(IGraphicsLinuxWindow, IgnoresAHostCallingItsHandlersAfterTheEditorHasGone)
{
  // Declared before host, so it is destroyed after it.
  auto loop = Steinberg::IPtr<KeepingRunLoop>::adopt(new KeepingRunLoop());
  EditorHost host;
  host.delegate.mMakeGraphicsFunc = [&]() -> IGraphics*
  {
    auto* g = new IGraphicsLinux(host.delegate, EditorHost::kWidth, EditorHost::kHeight);
    // Set before the context opens, so that both registrations go through the keeping loop from
    // the start.
    g->SetRunLoop(loop.get());
    return g;
  };
  ASSERT_NE(host.Open(), nullptr);
  // One handler of each kind, which also makes the [0] accesses below valid.
  ASSERT_EQ(loop->events.size(), 1u);
  ASSERT_EQ(loop->timers.size(), 1u);
  host.Close();
  ASSERT_EQ(host.delegate.GetUI(), nullptr);
  // The context is deleted; the calls must reach nothing (the sanitizers and valgrind watch).
  loop->events[0]->onFDIsSet(0);
  // The handler objects are still alive through the kept references, but the context they served
  // is not, so each call has to find that out by itself and return.
  loop->timers[0]->onTimer();
  // Also shows that the late calls registered nothing again.
  EXPECT_EQ(loop->timerCount(), 0u);
  EXPECT_EQ(loop->eventHandlerCount(), 0u);
}

} // namespace
} // namespace tovrel_test
