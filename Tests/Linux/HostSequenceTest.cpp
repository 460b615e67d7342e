// The built module driven by a host through call orders that the VST3 rules allow, the usual
// ones and the unusual: state loaded before activation, editor edits while stopped or running,
// attaching before the frame, a second view, content scales while open and out of range, the
// editor closed in the middle of a drag. Each case lists everything the host observes, in order:
// the answers to its calls, the latency it reads, restarts, edits and gestures, resize requests
// from the views, what the editor windows show, and what is registered with its run loop.

#include "Harness/HostApplication.h"
#include "Harness/PlugFrame.h"
#include "Harness/Processor.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPlugView.h"
#include "MemoryStream.h"
#include "ModuleXvfbTest.h"
#include "RunLoopChecks.h"
#include "XProbe.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using harness::HandlerCall;

namespace tovrel_test
{
namespace
{

constexpr int kWidth = 416;
constexpr int kHeight = 778;
constexpr int kBlock = 512;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Centres of two controls, in editor points: the "Threshold" knob and the "Oversampling" switch.
constexpr float kThresholdX = 58.f + 53.f, kThresholdY = 400.f + 53.f;
constexpr float kOversamplingX = 102.f + 106.f, kOversamplingY = 205.f + 14.f;
// Offsets of "Bypass" and "Oversampling" in the saved state.
constexpr size_t kBypassOffset = 76;
constexpr size_t kOversamplingOffset = 84;

enum class Op
{
  // The component and the processor.
  LoadOversampling,         // setState: the defaults with "Oversampling" on
  LoadBypassedOversampling, // the same with "Bypass" at 0 as well
  LoadPlain,                // the defaults
  Setup,                    // setupProcessing: 64-bit, 48 kHz, blocks of 512
  Activate,
  Deactivate,
  Start, // setProcessing(true)
  Stop,  // setProcessing(false)
  Block, // one block of silence
  Latency,
  Tick, // 20 ms of the host's run loop
        // Views: two slots, A and B, each with its own frame and parent window on the one run loop.
  CreateA,
  CreateB,
  FrameA,
  FrameB,
  UnframeA,
  UnframeB,
  AttachA,
  AttachB,
  RemoveA,
  RemoveB,
  ReleaseA,
  ReleaseB,
  ScaleA, // setContentScaleFactor(arg) on A
  SizeA,
  LookA, // what A's parent window shows
  LookB,
  // The user's mouse over A's editor.
  PressThreshold,
  DragDown,
  ReleaseButton,
  ClickOversampling,
};

struct Step
{
  Op op;
  float arg = 0.f;
};

struct Sequence
{
  const char* name;
  bool contextRunLoop; // the host context offers the run loop, not only the frames
  std::vector<Step> steps;
  std::vector<std::string> observed;
};

void PrintTo(const Sequence& c, std::ostream* os)
{
  *os << c.name;
}

std::string Answer(tresult r)
{
  switch (r)
  {
  case kResultOk:
    return "ok";
  case kResultFalse:
    return "false";
  case kInvalidArgument:
    return "invalid";
  default:
    return std::to_string(r);
  }
}

class HostSequence : public ModuleXvfbTest, public ::testing::WithParamInterface<Sequence>
{
protected:
  struct Slot
  {
    explicit Slot(char n) : name(n) {}
    char name;
    IPtr<IPlugView> view;
    IPtr<harness::PlugFrame> frame;
    std::unique_ptr<harness::X11ParentWindow> parent;
    std::unique_ptr<XProbe> probe;
    size_t resizesSeen = 0;
  };

  void SetUp() override
  {
    ModuleXvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    if (GetParam().contextRunLoop)
      host->offerRunLoop(loop.get());
    CreatePlugin(host->unknownCast());
    if (HasFatalFailure())
      return;
    IPtr<MemoryStream> saved = plugin->saveState();
    ASSERT_TRUE(saved);
    defaults = saved->bytes();
    ASSERT_EQ(defaults.size(), 96u);
  }

  void TearDown() override
  {
    if (buttonDown && a.probe)
      a.probe->FakeButton(1, false);
    for (Slot* s : {&a, &b})
    {
      if (s->view)
        s->view->setFrame(nullptr);
      s->view.reset();
    }
    processor.reset();
    ReleasePlugin();
    ExpectAllGivenBack(*loop);
  }

  std::vector<std::string> Play(const std::vector<Step>& steps)
  {
    Observe(); // what creating and initialising did
    for (const Step& step : steps)
    {
      Do(step);
      Observe();
    }
    return std::move(transcript);
  }

  void Do(const Step& step)
  {
    switch (step.op)
    {
    case Op::LoadOversampling:
      return Load(1.0, 1.0);
    case Op::LoadBypassedOversampling:
      return Load(0.0, 1.0);
    case Op::LoadPlain:
      return Load(1.0, 0.0);
    case Op::Setup:
      processor = std::make_unique<harness::Processor>(*plugin);
      return Say("setup", processor->setup(kSample64, 48000.0, kBlock));
    case Op::Activate:
      return Say("activate", plugin->setActive(true));
    case Op::Deactivate:
      return Say("deactivate", plugin->setActive(false));
    case Op::Start:
      return Say("start", plugin->setProcessing(true));
    case Op::Stop:
      return Say("stop", plugin->setProcessing(false));
    case Op::Block:
      return Say("block", processor->process(kBlock));
    case Op::Latency:
      return Note("latency " + std::to_string(plugin->processor()->getLatencySamples()));
    case Op::Tick:
      now += std::chrono::milliseconds(20);
      loop->runOnce(0);
      return Note("tick");
    case Op::CreateA:
      return Create(a);
    case Op::CreateB:
      return Create(b);
    case Op::FrameA:
      return Say("frame A", a.view->setFrame(a.frame.get()));
    case Op::FrameB:
      return Say("frame B", b.view->setFrame(b.frame.get()));
    case Op::UnframeA:
      return Say("unframe A", a.view->setFrame(nullptr));
    case Op::UnframeB:
      return Say("unframe B", b.view->setFrame(nullptr));
    case Op::AttachA:
      return Attach(a);
    case Op::AttachB:
      return Attach(b);
    case Op::RemoveA:
      return Say("remove A", a.view->removed());
    case Op::RemoveB:
      return Say("remove B", b.view->removed());
    case Op::ReleaseA:
      a.view.reset();
      return Note("release A");
    case Op::ReleaseB:
      b.view.reset();
      return Note("release B");
    case Op::ScaleA:
    {
      IPtr<IPlugViewContentScaleSupport> scaling =
          queryAs<IPlugViewContentScaleSupport>(a.view.get());
      return Say("scale A", scaling ? scaling->setContentScaleFactor(step.arg) : kNoInterface);
    }
    case Op::SizeA:
    {
      ViewRect r{};
      const tresult result = a.view->getSize(&r);
      return Note("size A " + (result == kResultOk ? std::to_string(r.getWidth()) + "x" +
                                                         std::to_string(r.getHeight())
                                                   : Answer(result)));
    }
    case Op::LookA:
      return Look(a);
    case Op::LookB:
      return Look(b);
    case Op::PressThreshold:
      MoveOver(kThresholdX, kThresholdY);
      a.probe->FakeButton(1, true);
      buttonDown = true;
      return Await("press", HandlerCall::Kind::BeginEdit);
    case Op::DragDown:
      MoveOver(kThresholdX, kThresholdY + 40.f);
      return Await("drag", HandlerCall::Kind::PerformEdit);
    case Op::ReleaseButton:
      a.probe->FakeButton(1, false);
      buttonDown = false;
      // With the editor gone nothing may come; the wait ends by its time limit then.
      return Await("release", HandlerCall::Kind::EndEdit, a.view && EditorOf(a) != XCB_NONE);
    case Op::ClickOversampling:
      MoveOver(kOversamplingX, kOversamplingY);
      a.probe->FakeClick(1);
      return Await("click", HandlerCall::Kind::EndEdit);
    }
  }

  void Load(double bypass, double oversampling)
  {
    std::vector<uint8> bytes = defaults;
    std::memcpy(bytes.data() + kBypassOffset, &bypass, sizeof bypass);
    std::memcpy(bytes.data() + kOversamplingOffset, &oversampling, sizeof oversampling);
    auto stream =
        IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), static_cast<int64>(bytes.size())));
    Say("load", plugin->component()->setState(stream.get()));
  }

  void Create(Slot& s)
  {
    s.view = IPtr<IPlugView>::adopt(plugin->controller()->createView("editor"));
    s.frame = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
    s.parent = std::make_unique<harness::X11ParentWindow>(kWidth, kHeight, "Tovrel");
    s.probe = std::make_unique<XProbe>(s.parent->Connection());
    if (&s == &b)
    {
      // Beside A's window rather than over it, so that both can be seen.
      const uint32_t position[] = {kWidth + 40, 0};
      xcb_configure_window(s.parent->Connection(), s.parent->Window(),
                           XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
      s.probe->Sync();
    }
    harness::X11ParentWindow* parent = s.parent.get();
    s.frame->setOnResize([parent](int w, int h) { parent->Resize(w, h); });
    Note(std::string("create ") + s.name + (s.view ? "" : ": null"));
  }

  void Attach(Slot& s)
  {
    Say(std::string("attach ") + s.name,
        s.view->attached(s.parent->ViewParent(), kPlatformTypeX11EmbedWindowID));
  }

  xcb_window_t EditorOf(const Slot& s) const
  {
    const std::vector<xcb_window_t> children = s.parent->Children();
    return children.empty() ? XCB_NONE : children.back();
  }

  // The editor window in the slot's parent: its size once viewable, and whether it shows a
  // picture (checked where the window fits on the screen).
  void Look(Slot& s)
  {
    const std::string who = std::string(1, s.name) + " shows ";
    const xcb_window_t editor = EditorOf(s);
    if (editor == XCB_NONE)
      return Note(who + "nothing");
    std::optional<WindowState> state;
    std::optional<Image> image;
    // The editor draws on its redraw timer, so the clock moves here, a redraw period a turn.
    Serve(
        [&]
        {
          now += std::chrono::milliseconds(16);
          state = s.probe->State(editor);
          if (!state || state->mapState != XCB_MAP_STATE_VIEWABLE)
            return false;
          if (state->width > 1280 || state->height > 1024)
            return true;
          image = s.probe->Capture(editor, 0, 0, state->width, state->height);
          return image && image->CountNot(0x000000) > image->pixels.size() / 2;
        });
    if (!state || state->mapState != XCB_MAP_STATE_VIEWABLE)
      return Note(who + "an unmapped window");
    std::string seen = who + std::to_string(state->width) + "x" + std::to_string(state->height);
    if (state->width <= 1280 && state->height <= 1024 &&
        !(image && image->CountNot(0x000000) > image->pixels.size() / 2))
      seen += " blank";
    Note(seen);
  }

  // The pointer over (x, y) of A's editor, once the server shows that window: the editor maps
  // it on its own connection, which the server may not have read yet when attached returns.
  void MoveOver(float x, float y)
  {
    const xcb_window_t editor = EditorOf(a);
    std::optional<WindowState> state;
    Serve(
        [&]
        {
          state = a.probe->State(editor);
          return state && state->mapState == XCB_MAP_STATE_VIEWABLE;
        });
    const float s = state ? static_cast<float>(state->width) / kWidth : 1.f;
    a.probe->FakeMotion(editor, static_cast<int>(x * s), static_cast<int>(y * s));
  }

  size_t Count(HandlerCall::Kind kind) const
  {
    size_t n = 0;
    for (const HandlerCall& call : handler->calls())
      n += call.kind == kind ? 1 : 0;
    return n;
  }

  // The X server's input reaches the editor through the run loop's descriptors: served until
  // the call the input must cause has come (when one is expected), then until quiet.
  void Await(const char* what, HandlerCall::Kind kind, bool expected = true)
  {
    const size_t before = Count(kind);
    a.probe->Sync();
    Serve([&] { return expected && Count(kind) > before; }, expected ? 10000 : 300);
    while (loop->runOnce(30) > 0)
    {
    }
    Note(what);
  }

  // Serves the descriptors and the timers that are due until done or the time limit; the fake
  // clock stands still unless done moves it.
  void Serve(const std::function<bool()>& done, int limitMs = 10000)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
      for (Slot* s : {&a, &b})
        if (s->parent)
          s->parent->Pump();
      loop->runOnce(10);
    }
  }

  void Say(const std::string& what, tresult result) { Note(what + ": " + Answer(result)); }
  void Note(const std::string& line) { transcript.push_back(line); }

  // What the host has heard since the last look: handler calls, resize requests, registrations.
  void Observe()
  {
    const std::vector<HandlerCall> calls = handler->calls();
    for (size_t i = callsSeen; i < calls.size(); ++i)
      Note(Describe(calls[i]));
    callsSeen = calls.size();
    for (Slot* s : {&a, &b})
    {
      if (!s->frame)
        continue;
      const auto& requests = s->frame->resizeRequests();
      for (size_t i = s->resizesSeen; i < requests.size(); ++i)
        Note(std::string("resize ") + s->name + " " + std::to_string(requests[i].width) + "x" +
             std::to_string(requests[i].height));
      s->resizesSeen = requests.size();
    }
    using Kind = harness::RunLoopCall::Kind;
    const auto& loopCalls = loop->calls();
    for (size_t i = loopCallsSeen; i < loopCalls.size(); ++i)
    {
      const harness::RunLoopCall& call = loopCalls[i];
      const std::string refused = call.result == kResultOk ? "" : " refused";
      switch (call.kind)
      {
      case Kind::RegisterTimer:
        timerIntervals[call.handler] = call.interval;
        Note("+timer " + std::to_string(call.interval) + refused);
        break;
      case Kind::UnregisterTimer:
        Note("-timer " + std::to_string(timerIntervals[call.handler]) + refused);
        break;
      case Kind::RegisterEventHandler:
        Note("+fd" + refused);
        break;
      case Kind::UnregisterEventHandler:
        Note("-fd" + refused);
        break;
      }
    }
    loopCallsSeen = loopCalls.size();
  }

  static std::string Describe(const HandlerCall& call)
  {
    switch (call.kind)
    {
    case HandlerCall::Kind::BeginEdit:
      return "begin " + std::to_string(call.id);
    case HandlerCall::Kind::PerformEdit:
      return "perform " + std::to_string(call.id);
    case HandlerCall::Kind::EndEdit:
      return "end " + std::to_string(call.id);
    case HandlerCall::Kind::RestartComponent:
      return "restart " + std::to_string(call.flags);
    default:
      return "other handler call";
    }
  }

  harness::RunLoop::TimePoint now = std::chrono::steady_clock::now();
  IPtr<harness::RunLoop> loop =
      IPtr<harness::RunLoop>::adopt(new harness::RunLoop([this] { return now; }));
  IPtr<harness::HostApplication> host =
      IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  std::unique_ptr<harness::Processor> processor;
  std::vector<uint8> defaults;
  Slot a{'A'};
  Slot b{'B'};
  bool buttonDown = false;

  std::vector<std::string> transcript;
  size_t callsSeen = 0;
  size_t loopCallsSeen = 0;
  std::map<const void*, Linux::TimerInterval> timerIntervals;
};

TEST_P(HostSequence, TheHostObservesExactlyThis)
{
  EXPECT_EQ(Play(GetParam().steps), GetParam().observed);
}

// The editor opening in a frame that offers the run loop (the host context offers none): the
// frame's loop takes the idle timer, the editor adds its connection and its redraw timer.
const std::vector<std::string> kOpenA = {"create A",     "frame A: ok", "+timer 20",
                                         "attach A: ok", "+fd",         "+timer 16"};
const std::vector<std::string> kCloseA = {"remove A: ok",  "-fd",       "-timer 16",
                                          "unframe A: ok", "-timer 20", "release A"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
  std::vector<std::string> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

using O = Op;
const std::vector<Step> kOpenASteps = {{O::CreateA}, {O::FrameA}, {O::AttachA}};
const std::vector<Step> kCloseASteps = {{O::RemoveA}, {O::UnframeA}, {O::ReleaseA}};

std::vector<Step> Steps(std::initializer_list<std::vector<Step>> parts)
{
  std::vector<Step> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, HostSequence,
    ::testing::Values(
        // --- The latency a host reads before the first block.
        Sequence{"LoadedOversamplingBeforeActivation",
                 false,
                 {{O::LoadOversampling},
                  {O::Setup},
                  {O::Activate},
                  {O::Latency},
                  {O::Start},
                  {O::Block},
                  {O::Latency}},
                 // No run loop anywhere: the restart comes from the loading thread.
                 {"load: ok", "restart 8", "setup: ok", "activate: ok", "latency 64", "start: ok",
                  "block: ok", "latency 64"}},
        Sequence{"LoadedOversamplingBeforeActivationWithTheHostsRunLoop",
                 true,
                 {{O::LoadOversampling},
                  {O::Setup},
                  {O::Activate},
                  {O::Latency},
                  {O::Tick},
                  {O::Start},
                  {O::Block},
                  {O::Tick},
                  {O::Latency}},
                 {"+timer 20", "load: ok", "setup: ok", "activate: ok", "latency 64", "tick",
                  "restart 8", "start: ok", "block: ok", "tick", "latency 64"}},
        Sequence{"LoadedBypassWithOversamplingHasNoLatency",
                 true,
                 {{O::LoadBypassedOversampling},
                  {O::Setup},
                  {O::Activate},
                  {O::Latency},
                  {O::Start},
                  {O::Block},
                  {O::Tick},
                  {O::Latency}},
                 {"+timer 20", "load: ok", "setup: ok", "activate: ok", "latency 0", "start: ok",
                  "block: ok", "tick", "latency 0"}},
        Sequence{"LoadsBackAndForthBeforeActivationRestartOnceOnTheRunLoop",
                 true,
                 {{O::LoadOversampling},
                  {O::Latency},
                  {O::LoadPlain},
                  {O::Latency},
                  {O::Tick},
                  {O::Tick}},
                 {"+timer 20", "load: ok", "latency 64", "load: ok", "latency 0", "tick",
                  "restart 8", "tick"}},
        // Ardour's order: the load comes while processing, so the next block reports.
        Sequence{"LoadedWhileProcessing",
                 true,
                 {{O::Setup},
                  {O::Activate},
                  {O::Start},
                  {O::LoadOversampling},
                  {O::Latency},
                  {O::Block},
                  {O::Latency},
                  {O::Tick}},
                 {"+timer 20", "setup: ok", "activate: ok", "start: ok", "load: ok", "latency 0",
                  "block: ok", "latency 64", "tick", "restart 8"}},
        Sequence{"AnEditorEditWhileStopped", false,
                 Steps({{{O::Setup}, {O::Activate}},
                        kOpenASteps,
                        {{O::ClickOversampling},
                         {O::Latency},
                         {O::Tick},
                         {O::Start},
                         {O::Block},
                         {O::Tick},
                         {O::Latency}},
                        kCloseASteps}),
                 Join({{"setup: ok", "activate: ok"},
                       kOpenA,
                       {"click", "begin 9", "perform 9", "end 9", "latency 64", "tick", "restart 8",
                        "start: ok", "block: ok", "tick", "latency 64"},
                       kCloseA})},
        // An edit the blocks have not seen yet when the host stops: it takes the latency then.
        Sequence{"AnEditorEditWhileProcessingThenStopped", false,
                 Steps({{{O::Setup}, {O::Activate}, {O::Start}},
                        kOpenASteps,
                        {{O::ClickOversampling}, {O::Latency}, {O::Stop}, {O::Latency}, {O::Tick}},
                        kCloseASteps}),
                 Join({{"setup: ok", "activate: ok", "start: ok"},
                       kOpenA,
                       {"click", "begin 9", "perform 9", "end 9", "latency 0", "stop: ok",
                        "latency 64", "tick", "restart 8"},
                       kCloseA})},
        Sequence{"AnEditorEditWhileProcessingThenDeactivated", false,
                 Steps({{{O::Setup}, {O::Activate}, {O::Start}},
                        kOpenASteps,
                        {{O::ClickOversampling}, {O::Deactivate}, {O::Latency}, {O::Tick}},
                        kCloseASteps}),
                 Join({{"setup: ok", "activate: ok", "start: ok"},
                       kOpenA,
                       {"click", "begin 9", "perform 9", "end 9", "deactivate: ok", "latency 64",
                        "tick", "restart 8"},
                       kCloseA})},
        // --- Opening and closing.
        Sequence{"TheUsualOpenAndClose", false,
                 Steps({kOpenASteps, {{O::LookA}, {O::SizeA}}, kCloseASteps}),
                 Join({kOpenA, {"A shows 416x778", "size A 416x778"}, kCloseA})},
        Sequence{"TheUsualOpenAndCloseOnTheHostContextsRunLoop",
                 true,
                 Steps({kOpenASteps, {{O::LookA}, {O::RemoveA}, {O::UnframeA}, {O::ReleaseA}}}),
                 {"+timer 20", "create A", "frame A: ok", "attach A: ok", "+fd", "+timer 16",
                  "A shows 416x778", "remove A: ok", "-fd", "-timer 16", "unframe A: ok",
                  "release A"}},
        // Attached before its frame: refused without a trace, and the next try succeeds, as
        // does a later view.
        Sequence{"AttachedBeforeItsFrameThenAgain",
                 false,
                 {{O::CreateA},
                  {O::AttachA},
                  {O::LookA},
                  {O::FrameA},
                  {O::AttachA},
                  {O::LookA},
                  {O::RemoveA},
                  {O::CreateB},
                  {O::FrameB},
                  {O::AttachB},
                  {O::LookB},
                  {O::RemoveB},
                  {O::UnframeB},
                  {O::ReleaseB},
                  {O::UnframeA},
                  {O::ReleaseA}},
                 {"create A",
                  "attach A: false",
                  "A shows nothing",
                  "frame A: ok",
                  "+timer 20",
                  "attach A: ok",
                  "+fd",
                  "+timer 16",
                  "A shows 416x778",
                  "remove A: ok",
                  "-fd",
                  "-timer 16",
                  "create B",
                  "frame B: ok",
                  "attach B: ok",
                  "+fd",
                  "+timer 16",
                  "B shows 416x778",
                  "remove B: ok",
                  "-fd",
                  "-timer 16",
                  "unframe B: ok",
                  "release B",
                  "unframe A: ok",
                  "-timer 20",
                  "release A"}},
        // One editor per instance: a second view is refused and changes nothing.
        Sequence{"ASecondViewWhileTheFirstIsOpen", false,
                 Steps({kOpenASteps,
                        {{O::CreateB},
                         {O::FrameB},
                         {O::AttachB},
                         {O::LookA},
                         {O::LookB},
                         {O::RemoveB},
                         {O::UnframeB},
                         {O::ReleaseB},
                         {O::Tick},
                         {O::LookA}},
                        kCloseASteps}),
                 Join({kOpenA,
                       {"create B", "frame B: ok", "attach B: false", "A shows 416x778",
                        "B shows nothing", "remove B: false", "unframe B: ok", "release B", "tick",
                        "A shows 416x778"},
                       kCloseA})},
        // The idle timer came from B's frame; B goes while A's editor is open: the timer moves
        // to A's frame.
        Sequence{"TheViewThatGaveTheRunLoopGoesWhileAnotherHoldsTheEditor",
                 false,
                 {{O::CreateB},
                  {O::FrameB},
                  {O::CreateA},
                  {O::FrameA},
                  {O::AttachA},
                  {O::UnframeB},
                  {O::ReleaseB},
                  {O::LookA},
                  {O::RemoveA},
                  {O::UnframeA},
                  {O::ReleaseA}},
                 {"create B", "frame B: ok", "+timer 20", "create A", "frame A: ok", "attach A: ok",
                  "+fd", "+timer 16", "unframe B: ok", "-timer 20", "+timer 20", "release B",
                  "A shows 416x778", "remove A: ok", "-fd", "-timer 16", "unframe A: ok",
                  "-timer 20", "release A"}},
        // --- Content scale.
        Sequence{"AContentScaleWhileOpenAsksTheHostToResize", false,
                 Steps({kOpenASteps,
                        {{O::ScaleA, 2.f},
                         {O::LookA},
                         {O::SizeA},
                         {O::ScaleA, 2.f},
                         {O::ScaleA, 1.f},
                         {O::LookA}},
                        kCloseASteps}),
                 Join({kOpenA,
                       {"scale A: ok", "resize A 832x1556", "A shows 832x1556", "size A 832x1556",
                        "scale A: ok", "scale A: ok", "resize A 416x778", "A shows 416x778"},
                       kCloseA})},
        Sequence{"ContentScalesOutOfRange",
                 false,
                 {{O::CreateA},
                  {O::ScaleA, kNaN},
                  {O::ScaleA, 0.f},
                  {O::ScaleA, -2.f},
                  {O::ScaleA, kInfinity},
                  {O::ScaleA, -kInfinity},
                  {O::SizeA},
                  {O::ScaleA, 3e9f},
                  {O::SizeA},
                  {O::ScaleA, 0.1f},
                  {O::SizeA},
                  {O::FrameA},
                  {O::AttachA},
                  {O::LookA},
                  {O::ScaleA, kNaN},
                  {O::ScaleA, 0.f},
                  {O::SizeA},
                  {O::RemoveA},
                  {O::UnframeA},
                  {O::ReleaseA}},
                 {"create A",
                  "scale A: false",
                  "scale A: false",
                  "scale A: false",
                  "scale A: false",
                  "scale A: false",
                  "size A 416x778",
                  "scale A: ok",
                  "size A 3328x6224",
                  "scale A: ok",
                  "size A 104x195",
                  "frame A: ok",
                  "+timer 20",
                  "attach A: ok",
                  "+fd",
                  "+timer 16",
                  "A shows 104x195",
                  "scale A: false",
                  "scale A: false",
                  "size A 104x195",
                  "remove A: ok",
                  "-fd",
                  "-timer 16",
                  "unframe A: ok",
                  "-timer 20",
                  "release A"}},
        // --- Gestures.
        Sequence{
            "AnOrdinaryDrag", false,
            Steps({kOpenASteps,
                   {{O::PressThreshold}, {O::DragDown}, {O::ReleaseButton}},
                   kCloseASteps}),
            Join({kOpenA, {"press", "begin 0", "drag", "perform 0", "release", "end 0"}, kCloseA})},
        Sequence{"RemovedInTheMiddleOfADrag", false,
                 Steps({kOpenASteps,
                        {{O::PressThreshold},
                         {O::DragDown},
                         {O::RemoveA},
                         {O::ReleaseButton},
                         {O::UnframeA},
                         {O::ReleaseA}}}),
                 Join({kOpenA,
                       {"press", "begin 0", "drag", "perform 0", "remove A: ok", "end 0", "-fd",
                        "-timer 16", "release", "unframe A: ok", "-timer 20", "release A"}})},
        Sequence{"ReleasedInTheMiddleOfADrag", false,
                 Steps({kOpenASteps,
                        {{O::PressThreshold}, {O::DragDown}, {O::ReleaseA}, {O::ReleaseButton}}}),
                 Join({kOpenA,
                       {"press", "begin 0", "drag", "perform 0", "release A", "end 0", "-fd",
                        "-timer 16", "-timer 20", "release"}})}),
    [](const auto& info) { return std::string(info.param.name); });

// The needle shows the meter value in every editor that opens, the first frame included, not
// parameter 6's own value (0) until the meter next changes.
class EditorNeedle : public FramedModuleTest
{
protected:
  void TearDown() override
  {
    processor.reset();
    FramedModuleTest::TearDown();
    ExpectAllGivenBack(*loop);
  }

  // Opens the editor, waits for its first frame on screen, then serves the run loop for
  // idleMs more (the idle timer hands the meter over every 20 ms), captures the needle's area
  // and closes the editor.
  std::optional<Image> NeedleOfAnOpening(int idleMs)
  {
    harness::X11ParentWindow parent(kWidth, kHeight, "Tovrel");
    XProbe probe(parent.Connection());
    auto view = IPtr<IPlugView>::adopt(plugin->controller()->createView("editor"));
    if (!view || view->setFrame(frame.get()) != kResultOk ||
        view->attached(parent.ViewParent(), kPlatformTypeX11EmbedWindowID) != kResultOk)
      return std::nullopt;
    const xcb_window_t editor = parent.Children().empty() ? XCB_NONE : parent.Children().back();
    std::optional<Image> needle;
    auto capture = [&]
    {
      const std::optional<WindowState> state = probe.State(editor);
      if (!state || state->mapState != XCB_MAP_STATE_VIEWABLE)
        return false;
      const std::optional<Image> whole = probe.Capture(editor, 0, 0, kWidth, kHeight);
      if (!whole || whole->CountNot(0x000000) < whole->pixels.size() / 2)
        return false;
      needle = probe.Capture(editor, kNeedleX, kNeedleY, kNeedleW, kNeedleH);
      return needle.has_value();
    };
    const bool shown = Pump(parent, capture);
    if (shown && idleMs > 0)
    {
      loop->runFor(std::chrono::milliseconds(idleMs));
      parent.Pump();
      capture();
    }
    view->removed();
    view->setFrame(nullptr);
    return shown ? needle : std::nullopt;
  }

  static constexpr int kNeedleX = 94, kNeedleY = 75, kNeedleW = 228, kNeedleH = 110;

  std::unique_ptr<harness::Processor> processor;
};

TEST_F(EditorNeedle, AReopenedEditorShowsTheMeterValueAtOnce)
{
  // Before any block the meter value is 0, parameter 6's value as well.
  const std::optional<Image> atRest = NeedleOfAnOpening(0);
  ASSERT_TRUE(atRest);

  // Blocks of silence: no gain reduction, so the meter settles near 1, and stays there while
  // no block runs.
  processor = std::make_unique<harness::Processor>(*plugin);
  ASSERT_EQ(processor->setup(kSample64, 48000.0, kBlock), kResultOk);
  ASSERT_EQ(processor->start(), kResultOk);
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(processor->process(kBlock), kResultOk);

  const std::optional<Image> first = NeedleOfAnOpening(100);
  ASSERT_TRUE(first);
  EXPECT_NE(first->pixels, atRest->pixels) << "the needle has moved off its rest";
  for (int reopening = 1; reopening <= 2; ++reopening)
  {
    SCOPED_TRACE(reopening);
    const std::optional<Image> again = NeedleOfAnOpening(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels, first->pixels) << "the needle shows the same meter value";
  }
}

} // namespace
} // namespace tovrel_test
