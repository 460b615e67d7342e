// The real module's editor in a host's X11 window: the harness loads the bundle, plays host with
// a parent window, a frame and a run loop, attaches the view, pumps events and timers, finds the
// editor mapped at its size and showing the panel, removes it, and sees that every handler and
// timer has been given back.

#include "Harness/ComponentHandler.h"
#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/PlugFrame.h"
#include "Harness/Plugin.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "RunLoopChecks.h"
#include "XProbe.h"
#include "XvfbTest.h"

#include <dlfcn.h>

#include <set>

using namespace Steinberg;

namespace tovrel_test
{
namespace
{

constexpr int kWidth = 416;
constexpr int kHeight = 778;

class ModuleEditor : public XvfbTest
{
protected:
  static void SetUpTestSuite()
  {
    XvfbTest::SetUpTestSuite();
    // Kept loaded for good, as in a host that draws with cairo itself. Otherwise cairo leaves with
    // the module, and its pools of freed objects, reachable as long as it is loaded, would count
    // as leaks of ours.
    dlopen("libcairo.so.2", RTLD_NOW | RTLD_NODELETE);
  }

  void SetUp() override
  {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    std::string error;
    module = harness::Module::load(TOVREL_BUNDLE, &error);
    ASSERT_TRUE(module) << error;
    const auto info = module->findClass("Audio Module Class");
    ASSERT_TRUE(info);
    plugin = harness::Plugin::create(module, info->cid.toTUID(), host->unknownCast(), &error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_EQ(plugin->setComponentHandler(handler.get()), kResultOk);
  }
  void TearDown() override
  {
    plugin.reset();
    module.reset();
  }

  bool Pump(harness::X11ParentWindow& parent, const std::function<bool()>& done)
  {
    return loop->runUntil(
        [&]
        {
          parent.Pump();
          return done();
        },
        std::chrono::seconds(20));
  }

  IPtr<harness::HostApplication> host =
      IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  IPtr<harness::ComponentHandler> handler =
      IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  IPtr<harness::RunLoop> loop = IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  IPtr<harness::PlugFrame> frame =
      IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
  std::shared_ptr<harness::Module> module;
  std::unique_ptr<harness::Plugin> plugin;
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

} // namespace
} // namespace tovrel_test
