// The bitmap controls and the handle on their own, in a bare context, for what the panel's
// images and parameters never show: more than two states, a horizontal knob, empty images, the
// handle's size mode.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "ICornerResizerControl.h"
#include "IGraphicsEditorDelegate.h"
#include "IGraphicsHeadless.h"

namespace editor_test
{
namespace
{

using namespace iplug;
using namespace iplug::igraphics;

// Writes a PNG of n frames stacked vertically, each w x h pixels, frame i in grey level 40 i.
void WriteStrip(const std::string& path, int w, int h, int n)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * n);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < n; i++)
  {
    // cairo takes colours from 0 to 1. At 40 levels a frame the fifth one reaches 160 of 255; an
    // eighth would pass 255 and be clamped.
    const double grey = 40.0 * i / 255.0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, 0, i * h, w, h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// Takes the editor's values into the parameters, as a plug-in does.
class SettingDelegate : public IGEditorDelegate
{
public:
  // Two parameters: index 0 is driven by the knob and index 1 by the switch.
  SettingDelegate() : IGEditorDelegate(2) {}
  void SendParameterValueFromUI(int paramIdx, double normalized) override
  {
    GetParam(paramIdx)->SetNormalized(normalized);
  }
};

// gtest builds a new fixture for each test, so every test has its own image directory, parameters
// and context.
class ControlsTest : public ::testing::Test
{
protected:
  ControlsTest()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "editor-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the directory, which is why it gets the
    // string's writable buffer.
    dir = mkdtemp(pattern.data());
    WriteStrip((dir / "THREE.png").string(), 30, 20, 3);
    WriteStrip((dir / "WIDE.png").string(), 80, 40, 5);
    dlg.GetParam(0)->InitDouble("Knob", 0., 0., 1., 0.001, "", 0, "", IParam::ShapeLinear(),
                                IParam::kUnitCustom, nullptr);
    // The whole numbers 0 to 2 match the three frames of the switch: normalized 0.5 is the value
    // 1.
    dlg.GetParam(1)->InitInt("Mode", 0, 0, 2, "", 0, "");
    dlg.SetEditorSizeLimits(100, 800, 100, 800);
    // Must come before the tests call LoadBitmap, which is given bare file names.
    g.SetResourcesPath(dir.string().c_str());
    g.OpenWindow(nullptr);
  }
  ~ControlsTest() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  SettingDelegate dlg;
  // Declared after dlg because it is constructed with a reference to it; members are destroyed in
  // reverse order, so the delegate outlives the context.
  IGraphicsHeadless g{dlg, 400, 300};
};

TEST_F(ControlsTest, SwitchWithThreeFramesStepsByHalvesAndWraps)
{
  auto* sw = static_cast<IBSwitchControl*>(
      g.AttachControl(new IBSwitchControl(10, 10, g.LoadBitmap("THREE.png", 3), 1)));
  EXPECT_EQ(sw->NStates(), 3);
  // The rectangle is one frame of 30 x 20, not the whole strip of 30 x 60.
  EXPECT_EQ(sw->GetRECT(), IRECT(10, 10, 40, 30));
  // Three states lie 1 / (3 - 1) = 0.5 apart. The third click wraps from 1.0 to 0.0 and the fourth
  // shows that the cycle goes on. Frames count from 1, so 0.5 is frame 2.
  const double expected[] = {0.5, 1.0, 0.0, 0.5};
  const int frames[] = {2, 3, 1, 2};
  for (int i = 0; i < 4; i++)
  {
    SCOPED_TRACE(i);
    g.OnMouseDown(20, 20, IMouseMod(true));
    g.OnMouseUp(20, 20, IMouseMod(true));
    EXPECT_DOUBLE_EQ(sw->GetValue(), expected[i]);
    EXPECT_EQ(IBitmapBase::FrameForValue(sw->GetValue(), 3), frames[i]);
    EXPECT_DOUBLE_EQ(dlg.GetParam(1)->Value(), 2.0 * expected[i]);
  }
}

TEST_F(ControlsTest, HorizontalKnobTurnsWithRightwardDrags)
{
  auto* knob = static_cast<IBKnobControl*>(g.AttachControl(
      new IBKnobControl(100, 100, g.LoadBitmap("WIDE.png", 5), 0, EDirection::Horizontal, 2.0)));
  ASSERT_EQ(knob->GetRECT(), IRECT(100, 100, 180, 140));
  g.OnMouseDown(140, 120, IMouseMod(true));
  // 80 pixels over a width of 80 times the gearing of 2 is 80 / 160 = 0.5; the later -40 takes off
  // 0.25.
  g.OnMouseDrag(220, 104, 80.f, 0.f, IMouseMod(true)); // one width at gearing 2
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  // The pointer is now outside the knob, but the press has captured it, so the drag still reaches
  // it.
  g.OnMouseDrag(220, 50, 0.f, -300.f, IMouseMod(true)); // vertical movement does nothing
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  g.OnMouseDrag(180, 104, -40.f, 0.f, IMouseMod(true));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);
  g.OnMouseUp(180, 104, IMouseMod(true));
  EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 0.25);
}

TEST_F(ControlsTest, ControlsWithoutTheirImageAreEmptyAndNeverHit)
{
  const IBitmap missing = g.LoadBitmap("MISSING.png", 2);
  ASSERT_FALSE(missing.IsValid());
  IControl* controls[] = {g.AttachControl(new IBSwitchControl(50, 50, missing, 1)),
                          g.AttachControl(new IBKnobControl(50, 50, missing, 0)),
                          g.AttachControl(new IBitmapControl(50, 50, missing, 0))};
  for (IControl* c : controls)
  {
    EXPECT_TRUE(c->GetRECT().Empty());
    // An empty rectangle still keeps the position it was given.
    EXPECT_EQ(c->GetRECT().L, 50.f);
  }
  // Presses exactly on the shared corner, the one point where an empty rectangle might count as
  // hit.
  g.OnMouseDown(50, 50, IMouseMod(true));
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
  g.OnMouseUp(50, 50, IMouseMod(true));
  EXPECT_EQ(dlg.GetParam(0)->Value(), 0.0);
  EXPECT_EQ(dlg.GetParam(1)->Value(), 0.0);
  // Drawing them draws nothing and fails nothing.
  g.SetAllControlsDirty();
  EXPECT_FALSE(g.Tick());
}

TEST_F(ControlsTest, HandleInSizeModeMovesThePanelsCorner)
{
  g.AttachCornerResizer(EUIResizerMode::Size, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK,
                        20.f);
  // The 20-unit handle covers 380 to 400 by 280 to 300, so this press lands on it. The panel's
  // corner then goes to the pointer itself: the 5 units between press and corner are not carried
  // along, and the width becomes 300, not 305.
  g.OnMouseDown(395, 295, IMouseMod(true));
  g.OnMouseDrag(300, 250, -95.f, -45.f, IMouseMod(true));
  EXPECT_EQ(g.Width(), 300);
  EXPECT_EQ(g.Height(), 250);
  EXPECT_EQ(g.GetDrawScale(), 1.f);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(280, 230, 300, 250));
  // Each axis is limited on its own: 50 is raised to 100 and 2000 is lowered to 800.
  g.OnMouseDrag(50, 2000, -250.f, 1750.f, IMouseMod(true)); // held within the size limits
  EXPECT_EQ(g.Width(), 100);
  EXPECT_EQ(g.Height(), 800);
  g.OnMouseUp(50, 2000, IMouseMod(true));
}

TEST_F(ControlsTest, HandleDrawsItsTriangleInTheCorner)
{
  g.AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, 20.f);
  g.Tick();
  cairo_surface_t* s = g.GetSurface();
  // cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached memory.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // An ARGB32 pixel is a 32-bit word in native byte order with alpha in its top 8 bits. Rows are
  // stride bytes apart, which may be more than 4 * width.
  auto alphaAt = [&](int x, int y)
  { return (*reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x)) >> 24; };
  // The diagonal runs from (400, 280) to (380, 300), where x + y = 680. This point has 696 and
  // lies inside the triangle; the next has 664 and lies outside.
  EXPECT_EQ(alphaAt(398, 298), 255u); // by the right angle
  EXPECT_EQ(alphaAt(382, 282), 0u);   // across the diagonal
  EXPECT_EQ(alphaAt(370, 298), 0u);   // outside the handle
}

} // namespace
} // namespace editor_test
