/*
 * Plays the host of a plug-in's VST3 editor view and checks opening, closing, sizing, scaling,
 * mouse gestures and the context menu. The fixture supplies an initialized plug-in, a recording
 * component handler and a view not yet attached. A test that wants an editor calls EnableEditor
 * before Attach, since that supplies the graphics context and its two knobs. Actions then enter
 * from the host's side or, through UI(), from the user's, and the effects are read from the
 * handler's calls, the frame's requests and the controls. TestKnob::sAlive is shared between
 * tests, so its absolute values hold only if earlier editors are gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Harness/ComponentHandler.h"
#include "IPlugVST3View.h"
#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;
using harness::HandlerCall;
using Kind = HandlerCall::Kind;
using iplug::igraphics::IGraphicsHeadless;
using iplug::igraphics::IMouseMod;

namespace
{

class ViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // No host context is passed, so neither a host name nor a run loop is on offer here.
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->setComponentHandler(handler.get());
    view = IPtr<IPlugView>::adopt(plug->createView(ViewType::kEditor));
    ASSERT_TRUE(view);
  }
  void TearDown() override
  {
    // The view goes before terminate because it holds a reference to the plug-in and, if a test
    // stopped early, perhaps an open editor, which its release closes.
    view.reset();
    plug->terminate();
  }

  ViewRect Size()
  {
    ViewRect rect{};
    EXPECT_EQ(view->getSize(&rect), kResultOk);
    return rect;
  }

  tresult Attach()
  {
    // The X11 window id travels as the pointer's value; it is a number, not an address to read
    // from.
    return view->attached(reinterpret_cast<void*>(uintptr_t(0x4C0001)),
                          kPlatformTypeX11EmbedWindowID);
  }

  // The cast holds because EnableEditor makes an IGraphicsHeadless; with no editor open the result
  // is null.
  IGraphicsHeadless* UI() { return static_cast<IGraphicsHeadless*>(plug->GetUI()); }

  PlugPtr plug = MakePlug();
  IPtr<harness::ComponentHandler> handler =
      IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(true));
  IPtr<IPlugView> view;
};

TEST_F(ViewTest, SizeAnswersBeforeAnyEditorOpened)
{
  // EnableEditor has not been called, so 416 x 778 can come only from the configuration.
  const ViewRect size = Size();
  EXPECT_EQ(size.getWidth(), 416);
  EXPECT_EQ(size.getHeight(), 778);
  EXPECT_EQ(view->canResize(), kResultFalse);
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);

  struct Constraint
  {
    ViewRect proposed;
    int32 width;
    int32 height;
  };
  // Width is clamped to 208..832 and height to 389..1556, each on its own with no aspect ratio
  // kept: 1000 x 300 becomes 832 x 389, and 100 x 2000 becomes 208 x 1556. The origin stays put,
  // and sizes within or on the limits pass unchanged.
  const Constraint kConstraints[] = {
      {{0, 0, 1000, 300}, 832, 389},
      {{10, 20, 110, 2020}, 208, 1556},
      {{0, 0, 500, 900}, 500, 900},
      {{0, 0, 208, 1556}, 208, 1556},
  };
  for (const Constraint& c : kConstraints)
  {
    ViewRect rect = c.proposed;
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.left, c.proposed.left);
    EXPECT_EQ(rect.top, c.proposed.top);
    EXPECT_EQ(rect.getWidth(), c.width);
    EXPECT_EQ(rect.getHeight(), c.height);
  }
}

TEST_F(ViewTest, OnlyTheEditorViewAndTheX11PlatformType)
{
  EXPECT_EQ(plug->createView("other"), nullptr);
  EXPECT_EQ(plug->createView(nullptr), nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  // With a graphics context available, the refusal below can only be due to the platform type.
  plug->EnableEditor();
  EXPECT_EQ(view->attached(nullptr, "NSView"), kResultFalse);
  EXPECT_EQ(plug->GetUI(), nullptr);
}

// Without EnableEditor there is no function to make a context, so attaching fails and leaves
// nothing for removed to close.
TEST_F(ViewTest, AttachWithoutAGraphicsContextFails)
{
  EXPECT_EQ(Attach(), kResultFalse);
  EXPECT_EQ(view->removed(), kResultFalse);
}

TEST_F(ViewTest, AttachOpensTheEditorInTheParentAndRemoveClosesIt)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  ASSERT_NE(UI(), nullptr);
  EXPECT_TRUE(UI()->IsWindowOpen());
  EXPECT_EQ(UI()->GetParentWindow(), reinterpret_cast<void*>(uintptr_t(0x4C0001)));
  EXPECT_EQ(UI()->NControls(), 2);                 // the layout ran
  // Threshold starts at 10 on a range of -30 to 10, which is 1.0 normalized.
  EXPECT_EQ(UI()->GetControl(0)->GetValue(), 1.0); // and the controls show the parameters
  EXPECT_EQ(Size().getWidth(), 416);
  EXPECT_EQ(Attach(), kResultFalse); // already attached

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(plug->GetUI(), nullptr);
  EXPECT_EQ(TestKnob::sAlive, 0);
  // Size and scale outlive the editor, so that a later opening can start from them.
  EXPECT_EQ(plug->GetLastWidth(), 416);
  EXPECT_EQ(plug->GetLastHeight(), 778);
  EXPECT_EQ(plug->GetLastScale(), 1.f);
}

TEST_F(ViewTest, EditorResizesGoThroughTheHostsFrameAndAreRemembered)
{
  plug->EnableEditor();
  auto frame = IPtr<FakeFrame>::adopt(new FakeFrame());
  view->setFrame(frame.get());
  ASSERT_EQ(Attach(), kResultOk);
  // The frame is asked for the scaled size: 416 * 1.5 = 624 and 778 * 1.5 = 1167.
  UI()->Resize(416, 778, 1.5f);
  ASSERT_EQ(frame->mRequests.size(), 1u);
  EXPECT_EQ(frame->mRequests[0].getWidth(), 624);
  EXPECT_EQ(frame->mRequests[0].getHeight(), 1167);
  EXPECT_TRUE(UI()->GetLastParentHasResized());
  EXPECT_EQ(Size().getWidth(), 624);

  // A refusing frame still records the request but skips onSize, so the count rises to 2 while the
  // editor learns that its parent did not follow.
  frame->mAccept = false;
  UI()->Resize(416, 778, 2.f);
  EXPECT_EQ(frame->mRequests.size(), 2u);
  EXPECT_FALSE(UI()->GetLastParentHasResized());

  UI()->Resize(416, 778, 1.5f);
  view->removed();
  const ViewRect closed = Size(); // the next opening's size
  EXPECT_EQ(closed.getWidth(), 624);
  EXPECT_EQ(closed.getHeight(), 1167);

  // Reopening applies the remembered size and asks the frame for it again.
  frame->mAccept = true;
  frame->mRequests.clear();
  ASSERT_EQ(Attach(), kResultOk);
  EXPECT_EQ(UI()->GetDrawScale(), 1.5f);
  ASSERT_EQ(frame->mRequests.size(), 1u);
  EXPECT_EQ(frame->mRequests[0].getWidth(), 624);
  view->removed();
  // The frame is local and ends before TearDown releases the view, so the view is detached from it
  // first.
  view->setFrame(nullptr);
}

TEST_F(ViewTest, ContentScaleFactorIsTheScreenScale)
{
  plug->EnableEditor();
  IPtr<IPlugViewContentScaleSupport> scale = queryAs<IPlugViewContentScaleSupport>(view.get());
  ASSERT_TRUE(scale);
  // A factor given before the editor exists is kept by the view and applied on opening; one given
  // later takes effect at once.
  EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
  ASSERT_EQ(Attach(), kResultOk);
  EXPECT_EQ(UI()->GetScreenScale(), 2.f);
  EXPECT_EQ(scale->setContentScaleFactor(1.25f), kResultOk);
  EXPECT_EQ(UI()->GetScreenScale(), 1.25f);
  view->removed();
}

TEST_F(ViewTest, AContentScaleChangeWhileAttachedAsksTheFrameToResize)
{
  plug->EnableEditor();
  auto frame = IPtr<FakeFrame>::adopt(new FakeFrame());
  view->setFrame(frame.get());
  IPtr<IPlugViewContentScaleSupport> scale = queryAs<IPlugViewContentScaleSupport>(view.get());
  ASSERT_TRUE(scale);
  ASSERT_EQ(Attach(), kResultOk);
  // Draw scale and screen scale multiply, so the base for the cases below is 624 x 1167.
  UI()->Resize(416, 778, 1.5f); // the corner handle's zoom counts too
  frame->mRequests.clear();

  struct Case
  {
    float factor;
    tresult result;
    float screenScale;
    int32 requestedWidth; // 0: no request
    int32 requestedHeight;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Order matters, as each case starts from the scale the last one left. Repeating 2 asks for
  // nothing; NaN, infinity, zero and negative factors are refused and leave 2 in place. Other
  // factors are clamped to 0.25..8, so 30 gives 624 * 8 = 4992, and 0.1 gives a height of 1167 *
  // 0.25 = 291.75, rounded to 292.
  const Case cases[] = {
      {2.f, kResultOk, 2.f, 1248, 2334},  {2.f, kResultOk, 2.f, 0, 0},
      {nan, kResultFalse, 2.f, 0, 0},     {inf, kResultFalse, 2.f, 0, 0},
      {0.f, kResultFalse, 2.f, 0, 0},     {-1.f, kResultFalse, 2.f, 0, 0},
      {30.f, kResultOk, 8.f, 4992, 9336}, {0.1f, kResultOk, 0.25f, 156, 292},
      {1.f, kResultOk, 1.f, 624, 1167},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.factor);
    // Emptied per case, so that the count below covers this factor alone.
    frame->mRequests.clear();
    EXPECT_EQ(scale->setContentScaleFactor(c.factor), c.result);
    EXPECT_EQ(UI()->GetScreenScale(), c.screenScale);
    if (c.requestedWidth == 0)
    {
      EXPECT_TRUE(frame->mRequests.empty());
    }
    else
    {
      ASSERT_EQ(frame->mRequests.size(), 1u);
      EXPECT_EQ(frame->mRequests[0].getWidth(), c.requestedWidth);
      EXPECT_EQ(frame->mRequests[0].getHeight(), c.requestedHeight);
    }
    EXPECT_EQ(Size().getWidth(), std::lround(624 * c.screenScale));
  }
  view->removed();
  view->setFrame(nullptr);
}

TEST_F(ViewTest, OneViewHoldsTheEditorAtATime)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  // Kept to show by identity that the second view's failed attach, removal and release leave the
  // same editor open.
  iplug::igraphics::IGraphics* pOpen = plug->GetUI();
  auto second = IPtr<IPlugView>::adopt(plug->createView(ViewType::kEditor));
  ASSERT_TRUE(second);
  EXPECT_EQ(
      second->attached(reinterpret_cast<void*>(uintptr_t(0x4C0002)), kPlatformTypeX11EmbedWindowID),
      kResultFalse);
  EXPECT_EQ(plug->GetUI(), pOpen);
  EXPECT_EQ(UI()->GetParentWindow(), reinterpret_cast<void*>(uintptr_t(0x4C0001)));
  EXPECT_EQ(plug->GetView(), view.get());
  // The second view's scale does not reach the editor it does not hold.
  IPtr<IPlugViewContentScaleSupport> scale = queryAs<IPlugViewContentScaleSupport>(second.get());
  // The call succeeds even for a view without the editor; only the open editor's scale must stay
  // at 1.
  EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
  EXPECT_EQ(UI()->GetScreenScale(), 1.f);
  EXPECT_EQ(second->removed(), kResultFalse);
  second.reset();
  EXPECT_EQ(plug->GetUI(), pOpen);

  // Once the first lets go, another view may take the editor.
  view->removed();
  second = IPtr<IPlugView>::adopt(plug->createView(ViewType::kEditor));
  EXPECT_EQ(
      second->attached(reinterpret_cast<void*>(uintptr_t(0x4C0002)), kPlatformTypeX11EmbedWindowID),
      kResultOk);
  EXPECT_EQ(plug->GetView(), second.get());
  second->removed();
}

TEST_F(ViewTest, ClosingTheEditorDuringAPressEndsItsGesture)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  // The point (20, 20) lies in the first knob's square of 10 to 60, whose press sets 0.75. No
  // mouse-up follows, so the EndEdit expected below must come from removed.
  UI()->OnMouseDown(20.f, 20.f, IMouseMod(true));
  ASSERT_EQ(view->removed(), kResultOk);
  const std::vector<HandlerCall> expected = {
      {Kind::BeginEdit, 0}, {Kind::PerformEdit, 0, 0.75}, {Kind::EndEdit, 0}};
  EXPECT_EQ(handler->calls(), expected);
}

TEST_F(ViewTest, EditorEditsReachTheHostWithTheirGesture)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  // Drops the calls recorded during initialize, leaving just the edit to count.
  plug->ClearParamCalls();
  UI()->OnMouseDown(20.f, 20.f, IMouseMod(true));
  UI()->OnMouseUp(20.f, 20.f, IMouseMod(true));
  const std::vector<HandlerCall> expected = {
      {Kind::BeginEdit, 0}, {Kind::PerformEdit, 0, 0.75}, {Kind::EndEdit, 0}};
  EXPECT_EQ(handler->calls(), expected);
  ASSERT_EQ(plug->NParamCalls(), 1);
  EXPECT_EQ(plug->GetParamCall(0).source, iplug::kUI);
  // 0.75 of the range -30 to 10 is -30 + 0.75 * 40 = 0 in plain units.
  EXPECT_DOUBLE_EQ(plug->GetParam(0)->Value(), 0.0);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.75);
  view->removed();
}

TEST_F(ViewTest, HostWritesMoveTheOpenEditorsControls)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  // Parameter 9 belongs to control 1, as control indices follow the order of attachment. It takes
  // only 0 or 1, so 0.7 lands on 1.
  plug->setParamNormalized(9, 0.7);
  EXPECT_EQ(UI()->GetControl(1)->GetValue(), 1.0); // the switch's value, snapped
  plug->setParamNormalized(0, 0.25);
  EXPECT_EQ(UI()->GetControl(0)->GetValue(), 0.25);
  view->removed();
}

TEST_F(ViewTest, RightClickOpensTheHostsContextMenuForTheParameter)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  UI()->Resize(416, 778, 1.5f);
  // A right press at (110, 20) hits the second knob, bound to parameter 9. Mouse positions are in
  // unscaled layout units while the popup wants view pixels, hence 110 * 1.5 = 165 and 20 * 1.5 =
  // 30. The menu's creation is the sole handler call, so no edit gesture begins.
  UI()->OnMouseDown(110.f, 20.f, IMouseMod(false, true));
  const std::vector<HandlerCall> calls = handler->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, Kind::CreateContextMenu);
  EXPECT_EQ(calls[0].id, 9u);
  EXPECT_TRUE(calls[0].hasParameter);
  ASSERT_NE(handler->lastContextMenu(), nullptr);
  EXPECT_EQ(handler->lastContextMenu()->popupCount(), 1);
  EXPECT_EQ(handler->lastContextMenu()->lastPopupX(), 165);
  EXPECT_EQ(handler->lastContextMenu()->lastPopupY(), 30);
  EXPECT_EQ(plug->NParamCalls(), 10); // nothing changed: only the reset of initialize
  view->removed();
}

TEST_F(ViewTest, NoContextMenuWithoutTheHostsInterface)
{
  // This handler is built without context menu support, unlike the fixture's; having no handler at
  // all must give the same answer.
  auto plain = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(false));
  plug->setComponentHandler(plain.get());
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  EXPECT_FALSE(plug->PopupHostContextMenuForParam(0, 10.f, 10.f));
  plug->setComponentHandler(nullptr);
  EXPECT_FALSE(plug->PopupHostContextMenuForParam(0, 10.f, 10.f));
  view->removed();
}

TEST_F(ViewTest, AViewReleasedWhileAttachedClosesTheEditor)
{
  plug->EnableEditor();
  ASSERT_EQ(Attach(), kResultOk);
  // One reference is the fixture's and the other the view's, so releasing the view brings the
  // count back to 1.
  EXPECT_EQ(plug->getRefCount(), 2u); // the view holds its plug-in
  EXPECT_EQ(TestKnob::sAlive, 2);
  view.reset();
  EXPECT_EQ(plug->GetUI(), nullptr);
  EXPECT_EQ(plug->GetView(), nullptr);
  EXPECT_EQ(TestKnob::sAlive, 0);
  EXPECT_EQ(plug->getRefCount(), 1u);
}

// Opens the window directly on the plug-in, with no view and no initialize. The test's pointer is
// then the last reference, and its reset runs the destructor, which has to take the editor and
// both knobs with it.
TEST(ViewLifetime, DestroyingAnInstanceWithItsEditorOpenDestroysTheEditor)
{
  PlugPtr plug = MakePlug();
  plug->EnableEditor();
  ASSERT_NE(plug->OpenWindow(nullptr), nullptr);
  EXPECT_EQ(TestKnob::sAlive, 2);
  plug.reset();
  EXPECT_EQ(TestKnob::sAlive, 0);
}

} // namespace
