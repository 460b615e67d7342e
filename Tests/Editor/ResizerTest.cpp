/*
 * Presses, drags and double-clicks the resize handle in the panel's bottom-right corner and checks
 * the pointer shape, the handle's colour and size, the draw scale and the sizes asked of the host.
 * Each test starts with a new EditorRig at scale 1 and sends its pointer events through it. A drag
 * changes the draw scale while the panel stays 416 by 778 points, so a screen position has to be
 * divided by the scale in force when it is sent.
 */
#include "EditorRig.h"

#include <ostream>

#include "ICornerResizerControl.h"

namespace editor_test
{
namespace
{

class ResizerTest : public ::testing::Test
{
protected:
  // Looked up anew at each call, so no pointer is held across rig.Close() and rig.Open().
  ICornerResizerControl* Handle() const
  {
    return dynamic_cast<ICornerResizerControl*>(rig.Graphics()->GetCornerResizer());
  }
  float Scale() const { return rig.Graphics()->GetDrawScale(); }

  // A drag to a point of the screen, in screen points from the view's top-left corner; the
  // window reports it in panel points at the draw scale in force.
  void DragToScreen(float sx, float sy) { rig.Drag(sx / Scale(), sy / Scale(), 0.f, 0.f); }

  EditorRig rig;
  // The middle of the handle at scale 1: it spans 396 to 416 across and 758 to 778 down, so (406,
  // 768) is 10 points from each side.
  const float pressX = 406.f;
  const float pressY = 768.f;
};

TEST_F(ResizerTest, PointerOverTheHandleShowsTheDiagonalShapeAndTheDarkTriangle)
{
  IGraphics* g = rig.Graphics();
  ASSERT_EQ(g->GetMouseCursor(), ECursor::ARROW);
  g->OnMouseOver(410.f, 772.f, IMouseMod());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::SIZENWSE);
  EXPECT_EQ(Handle()->GetCurrentColor(), COLOR_BLACK);
  g->OnMouseOver(412.f, 774.f, IMouseMod()); // moving within it keeps it so
  EXPECT_EQ(g->GetMouseCursor(), ECursor::SIZENWSE);

  g->OnMouseOver(200.f, 300.f, IMouseMod());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::ARROW);
  EXPECT_EQ(Handle()->GetCurrentColor(), COLOR_TRANSLUCENT);

  g->OnMouseOver(410.f, 772.f, IMouseMod());
  g->OnMouseOut(); // the pointer leaves the window
  EXPECT_EQ(g->GetMouseCursor(), ECursor::ARROW);
}

// The shape set beforehand is the one the handle itself shows, so going back to a fixed ARROW
// would fail here.
TEST_F(ResizerTest, LeavingTheHandleGivesBackTheShapeThePointerHadBefore)
{
  IGraphics* g = rig.Graphics();
  g->SetMouseCursor(ECursor::SIZENWSE); // whatever another part of the editor had set
  g->OnMouseOver(410.f, 772.f, IMouseMod());
  g->OnMouseOver(200.f, 300.f, IMouseMod());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::SIZENWSE);
}

struct DragCase
{
  const char* name;
  float sx; // where the drag goes, as a multiple of the press position
  float sy;
  // The smaller of sx and sy, held between 0.5 and 2.
  float expected;
};

// Test failures name the case, not its bytes.
void PrintTo(const DragCase& c, std::ostream* os)
{
  *os << c.name;
}

// ResizerTest already is a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ResizerDragTest : public ResizerTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(ResizerDragTest, DragScalesByTheSmallerRatioWithinHalfAndDouble)
{
  const DragCase& c = GetParam();
  rig.Press(pressX, pressY);
  EXPECT_TRUE(Handle()->IsDragging());
  EXPECT_EQ(Handle()->GetCurrentColor(), COLOR_BLACK);
  EXPECT_TRUE(rig.Calls().empty()); // no parameter, no gesture

  // In steps, as a window reports a drag.
  for (int i = 1; i <= 10; i++)
  {
    // Each step goes a tenth further: with sx 2, step 5 aims at 1.5 times pressX, or 609.
    // DragToScreen reads the scale at every step, since the step before may have changed it.
    const float t = static_cast<float>(i) / 10.f;
    DragToScreen(pressX * (1.f + (c.sx - 1.f) * t), pressY * (1.f + (c.sy - 1.f) * t));
  }
  EXPECT_FLOAT_EQ(Scale(), c.expected);
  EXPECT_EQ(rig.Graphics()->Width(), 416);
  EXPECT_EQ(rig.Graphics()->Height(), 778);
  ASSERT_FALSE(rig.frame->requests.empty());
  EXPECT_EQ(rig.frame->requests.back().width, rig.Graphics()->WindowWidth());
  EXPECT_EQ(rig.frame->requests.back().height, rig.Graphics()->WindowHeight());
  // The handle keeps its 20 points on screen.
  const float side = 20.f / c.expected;
  // At scale 2 the side is 10 panel points, so the left edge is at 406; the right and bottom edges
  // stay on the panel's corner.
  EXPECT_FLOAT_EQ(Handle()->GetRECT().L, 416.f - side);
  EXPECT_FLOAT_EQ(Handle()->GetRECT().T, 778.f - side);
  EXPECT_EQ(Handle()->GetRECT().R, 416.f);
  EXPECT_EQ(Handle()->GetRECT().B, 778.f);

  // With sx 3 the scale stops at 2 and the release lands at 406 * 3 / 2 = 609, outside the panel;
  // the drag must end there too.
  rig.Release(pressX * c.sx / Scale(), pressY * c.sy / Scale());
  EXPECT_FALSE(Handle()->IsDragging());
  EXPECT_EQ(rig.Graphics()->NControls(), kNControls);
  EXPECT_TRUE(rig.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Ratios, ResizerDragTest,
                         ::testing::Values(DragCase{"TwiceThePressGivesTwo", 2.f, 2.f, 2.f},
                                           DragCase{"FurtherStaysAtTwo", 3.f, 2.5f, 2.f},
                                           DragCase{"TheSmallerRatioCounts", 1.5f, 1.2f, 1.2f},
                                           DragCase{"TowardsTheTopLeftStopsAtHalf", 0.1f, 0.1f,
                                                    0.5f},
                                           DragCase{"OneAxisEnoughToShrink", 1.8f, 0.7f, 0.7f}),
                         [](const ::testing::TestParamInfo<DragCase>& info)
                         { return info.param.name; });

TEST_F(ResizerTest, TheHostIsAskedForTheScaledSize)
{
  rig.Press(pressX, pressY);
  DragToScreen(pressX * 2.f, pressY * 2.f);
  rig.Release(pressX, pressY);
  // One drag gives one request; the press and the release add none.
  ASSERT_EQ(rig.frame->requests.size(), 1u);
  EXPECT_EQ(rig.frame->requests[0].width, 832);
  EXPECT_EQ(rig.frame->requests[0].height, 1556);
}

TEST_F(ResizerTest, ReleaseRedrawsTheWholePanel)
{
  IGraphicsHeadless* g = rig.Graphics();
  // Draws what is pending, as the Tick after the drag does, so that areas holds what the release
  // itself marks.
  g->Tick();
  rig.Press(pressX, pressY);
  DragToScreen(pressX * 1.5f, pressY * 1.5f);
  g->Tick();
  rig.Release(pressX, pressY);
  IRECTList areas;
  ASSERT_TRUE(g->Tick(&areas));
  EXPECT_TRUE(areas.Bounds().Contains(g->GetBounds()));
}

TEST_F(ResizerTest, DoubleClickReturnsToTheCreatedSizeAtScaleOne)
{
  rig.Press(pressX, pressY);
  DragToScreen(pressX * 1.7f, pressY * 1.7f);
  rig.Release(pressX, pressY);
  ASSERT_FLOAT_EQ(Scale(), 1.7f);

  const float side = 20.f / 1.7f;
  const float x = 416.f - side / 2.f;
  const float y = 778.f - side / 2.f;
  // The side is about 11.76 here, which puts the click near (410.1, 772.1), the middle of the
  // smaller handle.
  rig.DoubleClick(x, y);
  EXPECT_EQ(Scale(), 1.f);
  EXPECT_EQ(rig.Graphics()->Width(), 416);
  EXPECT_EQ(rig.Graphics()->Height(), 778);
  EXPECT_EQ(rig.frame->requests.back().width, 416);
  EXPECT_EQ(rig.frame->requests.back().height, 778);
  EXPECT_EQ(Handle()->GetRECT(), IRECT(396, 758, 416, 778));
  EXPECT_TRUE(rig.Calls().empty());
}

TEST_F(ResizerTest, ScaleSurvivesCloseAndReopenWithTheHandleSizedForIt)
{
  rig.Press(pressX, pressY);
  DragToScreen(pressX * 1.5f, pressY * 1.5f);
  rig.Release(pressX, pressY);
  rig.Close();
  rig.Open();
  EXPECT_FLOAT_EQ(Scale(), 1.5f);
  EXPECT_EQ(rig.Graphics()->Width(), 416);
  EXPECT_EQ(rig.Graphics()->Height(), 778);
  EXPECT_EQ(rig.Graphics()->NControls(), kNControls);
  EXPECT_FLOAT_EQ(Handle()->GetRECT().L, 416.f - 20.f / 1.5f);
}

TEST_F(ResizerTest, PressOnTheHandleWinsOverTheControlsBelow)
{
  // The background lies under the handle too; the handle takes the press.
  rig.Press(pressX, pressY);
  EXPECT_EQ(rig.Graphics()->GetCapturedControl(), Handle());
  rig.Release(pressX, pressY);
}

} // namespace
} // namespace editor_test
