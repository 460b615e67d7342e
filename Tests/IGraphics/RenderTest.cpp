/*
 * Renders small scenes into an in-memory cairo surface and judges them by their pixels: where text
 * puts its ink, which frame and density of an image is shown, how shapes are covered and blended,
 * and whether a saved PNG reads back the same. Images are written into a temporary resource folder
 * first, in plain colours that differ by frame and by density, so one pixel tells which was used.
 * Controls must be attached and a tick run before the surface holds anything. Tests that need the
 * Roboto font skip themselves when it is not installed.
 */
#include <gtest/gtest.h>

#include "IBitmapControl.h"
#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

// A control that draws a text in its rectangle.
class TextControl : public IControl
{
public:
  TextControl(const IRECT& r, const char* str, const IText& text)
      : IControl(r), mStr(str), mText(text)
  {
  }
  void Draw(IGraphics& g) override { g.DrawText(mText, mStr.c_str(), GetRECT()); }

private:
  // A copy, so the caller's characters need not outlive the control.
  std::string mStr;
  IText mText;
};

// The box of pixels that differ from transparent, in pixels; empty when there are none.
IRECT InkBounds(cairo_surface_t* s)
{
  // Grows from an empty rectangle by one 1 x 1 box per inked pixel, and relies on Union letting an
  // empty rectangle add nothing. Right and bottom are exclusive: ink in columns 3 to 5 gives L = 3
  // and R = 6.
  IRECT ink;
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (PixelAt(s, x, y) != 0u)
        ink = ink.Union(IRECT(static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(x + 1), static_cast<float>(y + 1)));
  return ink;
}

// Colours without alpha; the checks add 0xFF000000 to get the opaque pixel value.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00;

class RenderTest : public ::testing::Test
{
protected:
  RenderTest() : g(dlg, 200, 100)
  {
    // The layout does nothing, since the tests attach their controls themselves.
    dlg.mLayoutFunc = [](IGraphics*) {};
    g.SetResourcesPath((temp.Path() / "Resources").string().c_str());
  }

  // Declared first and so destroyed last, after the context that was given a path inside it.
  TempDir temp;
  RecordingDelegate dlg;
  IGraphicsHeadless g;
};

} // namespace

TEST_F(RenderTest, TextFromTheTrueTypeFontIsDrawnCentredInItsBox)
{
  // The font comes from the system, so a machine without it skips the test instead of failing it.
  if (!g.LoadFont("Roboto-Regular", RobotoPath()))
    GTEST_SKIP() << "Debian's fonts-roboto-unhinted is not installed";
  for (float scale : {1.f, 2.f})
  {
    g.SetScreenScale(scale);
    // Removes the text of the previous round, which would otherwise be drawn again along with the
    // new one.
    g.RemoveAllControls();
    g.AttachControl(new TextControl(IRECT(20, 20, 180, 80), "Threshold", DEFAULT_TEXT));
    ASSERT_TRUE(g.Tick());
    IRECT measured;
    g.MeasureText(DEFAULT_TEXT, "Threshold", measured);
    // Ink is found in pixels but the box and the measurement are in points. At scale 2 a centre at
    // pixel 200 becomes 100, so the same limits serve both rounds.
    const IRECT ink = InkBounds(g.GetSurface()).GetScaled(1.f / scale);
    ASSERT_FALSE(ink.Empty()) << "scale " << scale;
    // The box runs from 20 to 180 and from 20 to 80, so its centre is at 100, 50.
    EXPECT_NEAR(ink.MW(), 100.f, 1.f) << "centred horizontally";
    EXPECT_NEAR(ink.MH(), 50.f, 2.5f) << "centred vertically (capitals sit above the middle)";
    EXPECT_NEAR(ink.W(), measured.W(), 2.f) << "ink about as wide as the advance";
    EXPECT_GT(ink.H(), 8.f);
    EXPECT_LT(ink.H(), 14.f) << "cap height of a 14-point em";
  }
}

TEST_F(RenderTest, TextAlignmentAndMeasurement)
{
  if (!g.LoadFont("Roboto-Regular", RobotoPath()))
    GTEST_SKIP() << "Debian's fonts-roboto-unhinted is not installed";
  IRECT a, aa;
  // The calls write to separate rectangles, as the order in which the two arguments are evaluated
  // is not fixed.
  EXPECT_GT(g.MeasureText(DEFAULT_TEXT, "AA", aa), g.MeasureText(DEFAULT_TEXT, "A", a));
  EXPECT_FLOAT_EQ(a.L, 0.f);
  EXPECT_EQ(g.MeasureText(DEFAULT_TEXT, "", a), 0.f);

  const IText left(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Near, EVAlign::Top);
  // The rectangle is input and output: it goes in as the box to align in and comes back as the
  // place of the text. With near and top alignment the corner at 20, 20 stays.
  IRECT placed(20, 20, 180, 80);
  g.MeasureText(left, "dB", placed);
  EXPECT_FLOAT_EQ(placed.L, 20.f);
  EXPECT_FLOAT_EQ(placed.T, 20.f);

  g.AttachControl(new TextControl(IRECT(20, 20, 180, 80), "dB", left));
  g.Tick();
  const IRECT ink = InkBounds(g.GetSurface());
  // Allows for the small gap that a glyph may have before its first ink.
  EXPECT_NEAR(ink.L, 21.f, 1.5f);
  EXPECT_GE(ink.T, 20.f);
  EXPECT_LT(ink.B, 40.f);
}

TEST_F(RenderTest, AFontNeverLoadedFallsBackAndStillShowsText)
{
  const IText text(14.f, COLOR_BLACK, "NotLoaded");
  IRECT measured;
  // Six characters must take up real width; a missing font may not measure as nothing.
  EXPECT_GT(g.MeasureText(text, "100 ms", measured), 10.f);
  g.AttachControl(new TextControl(IRECT(0, 0, 200, 100), "100 ms", text));
  g.Tick();
  EXPECT_FALSE(InkBounds(g.GetSurface()).Empty());
}

TEST(RenderCutFont, TheEditorOpensWithACutFontAndShowsTextInTheFallbackFace)
{
  if (!std::filesystem::exists(RobotoPath()))
    GTEST_SKIP() << "Debian's fonts-roboto-unhinted is not installed";
  TempDir temp;
  const std::string resources = (temp.Path() / "Resources").string();
  const std::string font = temp.Sub("Resources/Roboto-Regular.ttf");
  std::filesystem::copy_file(RobotoPath(), font);
  // Half the file keeps a proper beginning, so the font is found and looks right until its data
  // runs out.
  std::filesystem::resize_file(font, std::filesystem::file_size(font) / 2);

  RecordingDelegate dlg;
  // The delegate builds the context through this function and then runs the layout, so the font is
  // loaded while the window opens, as in the real editor.
  dlg.mMakeGraphicsFunc = [&]() -> IGraphics*
  {
    auto* pGraphics = new IGraphicsHeadless(dlg, 200, 100);
    pGraphics->SetResourcesPath(resources.c_str());
    return pGraphics;
  };
  // Starts as true, so that the false expected below proves both that the layout ran and that
  // loading failed.
  bool loaded = true;
  const IText text(14.f, COLOR_BLACK, "Roboto-Regular");
  dlg.mLayoutFunc = [&](IGraphics* pGraphics)
  {
    loaded = pGraphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    pGraphics->AttachControl(new TextControl(IRECT(0, 0, 200, 100), "-12.5 dB", text));
  };
  // The address of a local merely serves as a parent handle that is not null.
  int parent = 0;
  ASSERT_NE(dlg.OpenWindow(&parent), nullptr);
  auto* pGraphics = static_cast<IGraphicsHeadless*>(dlg.GetUI());
  EXPECT_FALSE(loaded);
  EXPECT_EQ(pGraphics->GetFont("Roboto-Regular"), nullptr);
  ASSERT_TRUE(pGraphics->Tick());
  EXPECT_FALSE(InkBounds(pGraphics->GetSurface()).Empty());
  // Closes the editor while the locals that the two lambdas refer to still exist.
  dlg.CloseWindow();
}

TEST_F(RenderTest, BitmapFramesFollowTheValueAtScaleOneAndTwo)
{
  // "SW.png": two 10 x 10 frames; "SW@2x.png": the same at double density, other colours.
  WriteFramesPNG(temp.Sub("Resources/SW.png"), 10, 10, {kRed, kBlue});
  // The colours differ from those of the plain file, so a pixel shows both the frame and the file
  // it came from.
  WriteFramesPNG(temp.Sub("Resources/SW@2x.png"), 20, 20, {kGreen, kYellow});

  struct Case
  {
    float screenScale;
    double value;
    uint32_t color;
  };
  // With two frames the change comes halfway, so 0.49 still shows the first one.
  const Case cases[] = {{1.f, 0.0, kRed},
                        {1.f, 1.0, kBlue},
                        {2.f, 0.0, kGreen},
                        {2.f, 1.0, kYellow},
                        {2.f, 0.49, kGreen}};
  for (const Case& c : cases)
  {
    // Each case gets its own delegate and context, so no image or scale is carried over.
    RecordingDelegate d;
    d.mLayoutFunc = [](IGraphics* pGraphics) {
      pGraphics->AttachControl(new IBitmapControl(30, 40, pGraphics->LoadBitmap("SW.png", 2), 0));
    };
    IGraphicsHeadless h(d, 200, 100);
    h.SetResourcesPath((temp.Path() / "Resources").string().c_str());
    // Has to come before OpenWindow: the layout runs in there and picks the image file by the
    // density known at that moment.
    h.SetPlatformScreenScale(c.screenScale);
    h.OpenWindow(nullptr);
    IControl* sw = h.GetControl(0);
    EXPECT_EQ(sw->GetRECT(), IRECT(30, 40, 40, 50)) << "one frame, in points";
    sw->SetValueFromDelegate(c.value);
    h.Tick();
    // Pixels per point: at 2, the control at 30..40 by 40..50 points covers pixels 60..80 by
    // 80..100.
    const int s = static_cast<int>(c.screenScale);
    cairo_surface_t* surface = h.GetSurface();
    const uint32_t expected = 0xFF000000u | c.color;
    // Every pixel of the control, the frame's edges included (no bleeding from the other).
    for (int y = 40 * s; y < 50 * s; y++)
      for (int x = 30 * s; x < 40 * s; x++)
        ASSERT_EQ(PixelAt(surface, x, y), expected) << x << "," << y << " scale " << s;
    // One pixel to the left of the control and one row below it must still be transparent, so the
    // frame does not spill over its rectangle.
    EXPECT_EQ(PixelAt(surface, 30 * s - 1, 40 * s), 0u);
    EXPECT_EQ(PixelAt(surface, 30 * s, 50 * s), 0u);
  }
}

TEST_F(RenderTest, ScreenScaleChangeReloadsTheImages)
{
  WriteFramesPNG(temp.Sub("Resources/SW.png"), 10, 10, {kRed, kBlue});
  WriteFramesPNG(temp.Sub("Resources/SW@2x.png"), 20, 20, {kGreen, kYellow});
  auto* sw = new IBitmapControl(0, 0, g.LoadBitmap("SW.png", 2), 0);
  g.AttachControl(sw);
  EXPECT_EQ(sw->GetBitmap().GetScale(), 1);
  g.SetScreenScale(2.f);
  // The control swaps its bitmap in place when the scale changes. The frame count has to survive
  // the swap, or the value would pick the wrong part of the image.
  EXPECT_EQ(sw->GetBitmap().GetScale(), 2);
  EXPECT_EQ(sw->GetBitmap().N(), 2);
  EXPECT_EQ(sw->GetRECT(), IRECT(0, 0, 10, 10)) << "the rectangle stays";
}

TEST_F(RenderTest, ScaledBitmapsAreFilteredWithoutGaps)
{
  WriteFramesPNG(temp.Sub("Resources/BG.png"), 200, 100, {kBlue});
  g.AttachBackground("BG.png");
  // At 1.5 the 200 x 100 image covers 300 x 150 pixels, so image pixels no longer fall on whole
  // surface pixels. A seam or a faded border would show as a pixel that is not pure blue.
  g.Resize(200, 100, 1.5f, false);
  g.Tick();
  cairo_surface_t* s = g.GetSurface();
  EXPECT_EQ(g.SurfacePixelWidth(), 300);
  EXPECT_FALSE(AnyPixelDiffers(s, 0, 0, 300, 150, 0xFF0000FFu)) << "covers every pixel";
}

TEST_F(RenderTest, HeadlessRenderSavedAsPNGReadsBackTheSame)
{
  WriteFramesPNG(temp.Sub("Resources/BG.png"), 200, 100, {0x203040});
  g.AttachBackground("BG.png");
  // At scale 2 the rectangle covers pixels 100..300 by 50..150. Pixel 200, 100 is thus inside it
  // and 10, 10 shows the background; 200, 10, 10 reads as C80A0A.
  g.AttachControl(new ProbeControl(IRECT(50, 25, 150, 75), kNoParameter, IColor(255, 200, 10, 10)));
  g.Resize(200, 100, 2.f, false);
  ASSERT_TRUE(g.Tick());
  const std::string path = temp.Sub("out/editor.png");
  ASSERT_TRUE(g.SavePNG(path.c_str()));

  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(back), 400);
  ASSERT_EQ(cairo_image_surface_get_height(back), 200);
  EXPECT_EQ(PixelAt(back, 10, 10), 0xFF203040u);
  EXPECT_EQ(PixelAt(back, 200, 100), 0xFFC80A0Au);
  // An exact comparison is possible because the scene is opaque: PNG stores colours without
  // premultiplied alpha, and converting half-transparent pixels could round them.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 400; x++)
      ASSERT_EQ(PixelAt(back, x, y), PixelAt(g.GetSurface(), x, y)) << x << "," << y;
  cairo_surface_destroy(back);

  // The folder does not exist, and the failure is reported through the return value.
  EXPECT_FALSE(g.SavePNG((temp.Path() / "no/such/folder/editor.png").string().c_str()));
}

TEST_F(RenderTest, FilledShapesCoverTheirAreaOnly)
{
  class Shapes : public IControl
  {
  public:
    Shapes() : IControl(IRECT(0, 0, 200, 100)) {}
    void Draw(IGraphics& g) override
    {
      // The resize handle's triangle: right angle in the bottom-right corner of 180..200.
      g.FillTriangle(COLOR_BLACK, 200, 80, 200, 100, 180, 100);
      // The corner's arc has its centre at 20, 20. The middle of pixel 10, 10 is about 13.4 away
      // from it, more than the radius of 10, so that pixel stays empty.
      g.FillRoundRect(IColor(255, 0, 0, 255), IRECT(10, 10, 60, 60), 10);
      g.FillRect(IColor(128, 255, 0, 0), IRECT(100, 10, 120, 30));
    }
  };
  g.AttachControl(new Shapes());
  g.Tick();
  cairo_surface_t* s = g.GetSurface();
  // The long side of the triangle is the line x + y = 280. 198 + 98 = 296 lies inside, 182 + 82 =
  // 264 outside.
  EXPECT_EQ(PixelAt(s, 198, 98), 0xFF000000u) << "in the corner";
  EXPECT_EQ(PixelAt(s, 182, 82), 0u) << "the other half of the square stays empty";
  EXPECT_EQ(PixelAt(s, 35, 35), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(s, 10, 10), 0u) << "rounded corner";
  EXPECT_EQ(PixelAt(s, 35, 10), 0xFF0000FFu) << "straight edge";
  // The surface stores colour multiplied by alpha: 255 * 128 / 255 = 128, so red and alpha are
  // both 0x80.
  EXPECT_EQ(PixelAt(s, 110, 20), 0x80800000u) << "half-transparent red, premultiplied";
}
