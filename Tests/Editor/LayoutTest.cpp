/*
 * Checks what the editor holds once it is built: the order, rectangles, images, parameters and
 * actions of its controls, and the settings of the context around them. One expected table drives
 * the panel check, which is run on a fresh editor, on a double-density one and after a close and
 * reopen. Each test builds its own rig, whose constructor has already attached the view, so the
 * controls exist from the first line on. The last two tests make further contexts by hand and own
 * them, apart from the one the view opened.
 */
#include "EditorRig.h"

#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "ICornerResizerControl.h"
#include "ShowBubbleActions.h"
#include "TovrelConfig.h"
#include "TovrelEditor.h"

#include <memory>

namespace editor_test
{
namespace
{

enum class Kind
{
  Bitmap,
  Switch,
  Knob
};

// One row of the expected panel. The size is not stored: it comes from the image file and the
// frame count, so a row gives only the top left corner.
struct Expected
{
  int pos;
  Kind kind;
  const char* image;
  int frames;
  float x;
  float y;
  int param;
  // True when a change by the user should show the value bubble. When false, the control must have
  // no action function at all.
  bool bubble;
};

// Rows name their list position, so a changed order in the editor shows up as a wrong kind, image
// or rectangle. Parameter 8 appears twice because the meter face and the bypass switch both edit
// it.
const Expected kPanel[] = {
    {kBackground, Kind::Bitmap, "BG.png", 1, 0, 0, kNoParameter, false},
    {kMeterFace, Kind::Switch, "VU.png", 2, 65, 45, 8, false},
    {kThresholdKnob, Kind::Knob, "KNOB.png", 61, 58, 400, 0, true},
    {kAttackKnob, Kind::Knob, "KNOB.png", 61, 58, 238, 1, true},
    {kReleaseKnob, Kind::Knob, "KNOB.png", 61, 252, 238, 2, true},
    {kRatioKnob, Kind::Knob, "KNOB.png", 61, 252, 400, 3, true},
    {kMixKnob, Kind::Knob, "KNOB.png", 61, 58, 560, 4, true},
    {kOutputKnob, Kind::Knob, "KNOB.png", 61, 252, 560, 5, true},
    {kBypassSwitch, Kind::Switch, "SW.png", 2, 178, 697, 8, false},
    {kSidechainSwitch, Kind::Switch, "SW.png", 2, 178, 522, 7, false},
    {kOversamplingSwitch, Kind::Switch, "OVER.png", 2, 102, 205, 9, true},
    {kNeedle, Kind::Bitmap, "NEEDLE.png", 61, 94, 75, 6, false},
};

const IBitmapBase* BitmapOf(IControl* c)
{
  return dynamic_cast<IBitmapBase*>(c);
}

bool HasKind(IControl* c, Kind kind)
{
  switch (kind)
  {
  case Kind::Bitmap:
    return dynamic_cast<IBitmapControl*>(c) != nullptr;
  case Kind::Switch:
    return dynamic_cast<IBSwitchControl*>(c) != nullptr;
  case Kind::Knob:
    return dynamic_cast<IBKnobControl*>(c) != nullptr;
  }
  return false;
}

// std::function::target gives a pointer only if the stored callable has exactly the type asked
// for. An action wrapped in a lambda would therefore count as no bubble action, even if it called
// the same function.
bool RunsBubbleAction(IControl* c)
{
  const IActionFunction& f = c->GetActionFunction();
  const auto* target = f.target<void (*)(IControl*)>();
  return target && *target == &ShowBubbleVerticalActionFuncSTD;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test goes on.
void ExpectPanel(EditorRig& rig, int expectedImageScale)
{
  IGraphics* g = rig.Graphics();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->NControls(), kNControls);
  for (const Expected& e : kPanel)
  {
    SCOPED_TRACE(std::string("position ") + std::to_string(e.pos) + " " + e.image);
    IControl* c = g->GetControl(e.pos);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(HasKind(c, e.kind));
    SourceImage png(e.image);
    ASSERT_TRUE(png.Ok());
    // Frames are stacked vertically, so one frame is the image's height divided by the frame
    // count, in whole pixels. The file read here is the one named in the table whatever the
    // display's density, which is why the same rectangles are expected at image scale 1 and 2.
    const IRECT expected = IRECT::MakeXYWH(e.x, e.y, static_cast<float>(png.Width()),
                                           static_cast<float>(png.Height() / e.frames));
    EXPECT_EQ(c->GetRECT(), expected);
    EXPECT_EQ(c->GetTargetRECT(), expected);
    EXPECT_EQ(c->NVals(), 1);
    EXPECT_EQ(c->GetParamIdx(0), e.param);
    EXPECT_EQ(c->GetTag(), kNoTag);
    EXPECT_STREQ(c->GetGroup(), "");
    EXPECT_EQ(RunsBubbleAction(c), e.bubble);
    EXPECT_EQ(static_cast<bool>(c->GetActionFunction()), e.bubble);
    const IBitmapBase* b = BitmapOf(c);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetBitmap().GetResourceName(), e.image);
    EXPECT_EQ(b->GetBitmap().N(), e.frames);
    EXPECT_FALSE(b->GetBitmap().GetFramesAreHorizontal());
    EXPECT_EQ(b->GetBitmap().GetScale(), expectedImageScale);
    if (auto* knob = dynamic_cast<IBKnobControl*>(c))
    {
      EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
      EXPECT_EQ(knob->GetGearing(), 4.0);
    }
  }
}

TEST(LayoutTest, ListHoldsTheTwelveControlsInOrderSizedByOneFrameOfTheirImages)
{
  EditorRig rig;
  ExpectPanel(rig, 1);
}

TEST(LayoutTest, OnADoubleDensityDisplayTheSameRectanglesShowTheDoubleSizeImages)
{
  EditorRig rig(2.f);
  // Stops here if the density never reached the context, since the image scale checks below would
  // then fail for another reason.
  ASSERT_EQ(rig.Graphics()->GetScreenScale(), 2.f);
  ExpectPanel(rig, 2);
}

TEST(LayoutTest, HandleAndBubbleLieOutsideTheList)
{
  EditorRig rig;
  IGraphics* g = rig.Graphics();
  auto* resizer = dynamic_cast<ICornerResizerControl*>(g->GetCornerResizer());
  ASSERT_NE(resizer, nullptr);
  EXPECT_EQ(g->GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(g->GetLayoutOnResize());
  EXPECT_EQ(resizer->GetSize(), 20.f);
  // The handle's 20 points sit in the bottom right corner of the 416 by 778 editor: 416 - 20 = 396
  // and 778 - 20 = 758.
  EXPECT_EQ(resizer->GetRECT(), IRECT(396, 758, 416, 778));
  EXPECT_EQ(resizer->GetCurrentColor(), COLOR_TRANSLUCENT);

  ASSERT_EQ(g->NBubbleControls(), 1);
  const IText& style = rig.Bubble()->GetTextStyle();
  EXPECT_STREQ(style.mFont, "Roboto-Regular");
  EXPECT_EQ(style.mSize, 14.f);
  EXPECT_EQ(style.mFGColor, COLOR_BLACK);

  // Positions in the list are used as fixed indices, so a handle or bubble stored among the
  // controls would shift them.
  for (int i = 0; i < g->NControls(); i++)
  {
    EXPECT_NE(g->GetControl(i), static_cast<IControl*>(resizer));
    EXPECT_NE(g->GetControl(i), static_cast<IControl*>(rig.Bubble()));
  }
  EXPECT_EQ(g->GetBackgroundControl(), g->GetControl(kBackground));
}

TEST(LayoutTest, ContextFlagsFontAndSharedKnobImage)
{
  EditorRig rig;
  IGraphics* g = rig.Graphics();
  EXPECT_TRUE(g->mMouseOverEvents);
  EXPECT_FALSE(g->mMultiTouch);
  EXPECT_EQ(g->mMultiTouch, g->PlatformSupportsMultiTouch());
  EXPECT_NE(g->GetFont("Roboto-Regular"), nullptr);
  // The six knobs ask for the same image; the cache decodes it once.
  const APIBitmap* first = BitmapOf(rig.Control(kThresholdKnob))->GetBitmap().GetAPIBitmap();
  ASSERT_NE(first, nullptr);
  // Relies on the knobs being neighbours in ListPos, from kAttackKnob to kOutputKnob. A control of
  // another kind put between them would break this loop.
  for (int pos = kAttackKnob; pos <= kOutputKnob; pos++)
    EXPECT_EQ(BitmapOf(rig.Control(pos))->GetBitmap().GetAPIBitmap(), first);
  EXPECT_EQ(BitmapOf(rig.Control(kBypassSwitch))->GetBitmap().GetAPIBitmap(),
            BitmapOf(rig.Control(kSidechainSwitch))->GetBitmap().GetAPIBitmap());
}

TEST(LayoutTest, ControlsStartFromTheParametersCurrentValues)
{
  EditorRig rig;
  for (const Expected& e : kPanel)
  {
    // The background has no parameter, so there is no value to compare it with.
    if (e.param == kNoParameter)
      continue;
    SCOPED_TRACE(e.pos);
    EXPECT_EQ(rig.Control(e.pos)->GetValue(), rig.Normalized(e.param));
  }
  // Defaults: "Bypass" 1 (processing), "Threshold" at its maximum, "Oversampling" off.
  EXPECT_EQ(rig.Control(kMeterFace)->GetValue(), 1.0);
  EXPECT_EQ(rig.Control(kBypassSwitch)->GetValue(), 1.0);
  EXPECT_EQ(rig.Control(kThresholdKnob)->GetValue(), 1.0);
  EXPECT_EQ(rig.Control(kOversamplingSwitch)->GetValue(), 0.0);
}

// The mix value is set before closing to show that it lives in the parameter and not in the knob:
// the new knob must start at 0.25. Between Close and Open there is no context, so Control and
// Bubble must not be called there.
TEST(LayoutTest, CloseAndReopenBuildsTheTwelveControlsAgain)
{
  EditorRig rig;
  rig.HostSets(ParamIndex::Mix, 0.25);
  rig.Close();
  EXPECT_EQ(rig.plug->GetUI(), nullptr);
  rig.Open();
  ExpectPanel(rig, 1);
  EXPECT_EQ(rig.Graphics()->NBubbleControls(), 1);
  EXPECT_NE(rig.Graphics()->GetCornerResizer(), nullptr);
  EXPECT_EQ(rig.Control(kMixKnob)->GetValue(), 0.25);
}

TEST(LayoutTest, ContextCarriesTheBundleIdentifierAndTheSharedSubPath)
{
  EditorRig rig;
  IGraphics* g = rig.Graphics();
  EXPECT_EQ(g->Width(), 416);
  EXPECT_EQ(g->Height(), 778);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_EQ(g->GetDrawScale(), 1.f);
  EXPECT_STREQ(g->GetBundleID(), tovrel::kBundleID);
  EXPECT_STREQ(g->GetBundleID(), rig.plug->GetBundleID());
  EXPECT_STREQ(g->GetSharedResourcesSubPath(), "Tovrel");

  // The general entry, for another size, rate and scale.
  std::unique_ptr<IGraphics> other(MakeGraphics(*rig.plug, 300, 500, 30, 1.5f));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Width(), 300);
  EXPECT_EQ(other->Height(), 500);
  EXPECT_EQ(other->FPS(), 30);
  EXPECT_EQ(other->GetDrawScale(), 1.5f);
  // The scale limits follow the draw scale passed in: 1.5 gives half of it, 0.75, and twice it, 3.
  EXPECT_EQ(other->GetMinScale(), 0.75f);
  EXPECT_EQ(other->GetMaxScale(), 3.f);
  EXPECT_STREQ(other->GetBundleID(), tovrel::kBundleID);
  EXPECT_STREQ(other->GetSharedResourcesSubPath(), "Tovrel");
  // Making a context does not lay it out; controls arrive only with the layout call.
  EXPECT_EQ(other->NControls(), 0);
}

TEST(LayoutTest, InstalledCallablesMakeAndLayOutAContext)
{
  EditorRig rig;
  ASSERT_TRUE(rig.plug->mMakeGraphicsFunc);
  ASSERT_TRUE(rig.plug->mLayoutFunc);
  // The caller owns the context that the callable returns. Being declared after the rig, it is
  // destroyed before the plug-in it points to as its delegate.
  std::unique_ptr<IGraphics> g(rig.plug->mMakeGraphicsFunc());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 416);
  EXPECT_EQ(g->Height(), 778);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_EQ(g->GetDrawScale(), 1.f);
  EXPECT_EQ(g->GetDelegate(), static_cast<IGEditorDelegate*>(rig.plug));
  rig.plug->mLayoutFunc(g.get());
  EXPECT_EQ(g->NControls(), kNControls);
  EXPECT_EQ(g->NBubbleControls(), 1);
}

} // namespace
} // namespace editor_test
