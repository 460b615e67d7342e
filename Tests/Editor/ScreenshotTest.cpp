// The rendered panel against the committed images: a reference is composed from the source PNG
// frames at the layout's positions (with cairo, source over, as the panel stacks them) and the
// editor's back buffer must match it pixel block by pixel block.

#include "EditorRig.h"

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace editor_test
{
namespace
{

struct Placed
{
  const char* base; // image name without ".png"
  int frames;
  int x;
  int y;
  int param; // kNoParameter: the background
};

// In list order.
const Placed kPlaced[] = {
    {"BG", 1, 0, 0, kNoParameter}, {"VU", 2, 65, 45, 8},      {"KNOB", 61, 58, 400, 0},
    {"KNOB", 61, 58, 238, 1},      {"KNOB", 61, 252, 238, 2}, {"KNOB", 61, 252, 400, 3},
    {"KNOB", 61, 58, 560, 4},      {"KNOB", 61, 252, 560, 5}, {"SW", 2, 178, 697, 8},
    {"SW", 2, 178, 522, 7},        {"OVER", 2, 102, 205, 9},  {"NEEDLE", 61, 94, 75, 6},
};

std::string FileName(const char* base, int density)
{
  return std::string(base) + (density == 1 ? "" : "@" + std::to_string(density) + "x") + ".png";
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The panel composed from the source images, at the given density (pixels per point), with the
// given frame (1-based) for each list position.
Surface Compose(int density, const int (&frames)[kNControls])
{
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 416 * density, 778 * density),
              &cairo_surface_destroy);
  cairo_t* cr = cairo_create(out.get());
  for (int pos = 0; pos < kNControls; pos++)
  {
    const Placed& p = kPlaced[pos];
    SourceImage png(FileName(p.base, density));
    EXPECT_TRUE(png.Ok()) << FileName(p.base, density);
    const int frameH = png.Height() / p.frames;
    const int x = p.x * density;
    const int y = p.y * density;
    cairo_set_source_surface(cr, png.Surface(), x, y - frameH * (frames[pos] - 1));
    cairo_rectangle(cr, x, y, png.Width(), frameH);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(out.get());
  return out;
}

// The largest difference of any channel between two surfaces over a pixel block.
int MaxDiff(cairo_surface_t* a, cairo_surface_t* b, int x0, int y0, int x1, int y1)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const unsigned char* da = cairo_image_surface_get_data(a);
  const unsigned char* db = cairo_image_surface_get_data(b);
  const int sa = cairo_image_surface_get_stride(a);
  const int sb = cairo_image_surface_get_stride(b);
  int worst = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      for (int c = 0; c < 4; c++)
        worst = std::max(worst, std::abs(static_cast<int>(da[y * sa + 4 * x + c]) -
                                         static_cast<int>(db[y * sb + 4 * x + c])));
  return worst;
}

// What the rig shows after a full redraw.
cairo_surface_t* Render(EditorRig& rig)
{
  rig.Graphics()->SetAllControlsDirty();
  rig.Graphics()->Tick();
  return rig.Graphics()->GetSurface();
}

// Values with a different frame on every control, set as the host and the meter set them.
void SetDistinctValues(EditorRig& rig, int (&frames)[kNControls])
{
  struct Setting
  {
    int param;
    double normalized;
    int frame; // on a 61-frame strip: 1 + 60 v rounded half up; on a 2-frame one: v < 0.5 ? 1 : 2
  };
  const Setting settings[] = {{0, 0.5, 31}, {1, 0.0, 1}, {2, 1.0, 61}, {3, 0.25, 16}, {4, 0.75, 46},
                              {5, 0.1, 7},  {8, 0.0, 1}, {7, 1.0, 2},  {9, 1.0, 2}};
  frames[kBackground] = 1;
  for (const Setting& s : settings)
  {
    rig.HostSets(s.param, s.normalized);
    for (int pos = 1; pos < kNControls; pos++)
    {
      if (kPlaced[pos].param == s.param)
        frames[pos] = s.frame;
    }
  }
  rig.plug->SendParameterValueFromDelegate(ParamIndex::Meter, 0.5, false);
  frames[kNeedle] = 31;
}

class ScreenshotTest : public ::testing::TestWithParam<int>
{
};

// Everything but the handle's corner, where the translucent triangle lies over the background.
void ExpectMatches(cairo_surface_t* shown, cairo_surface_t* expected, int density)
{
  const int w = 416 * density;
  const int h = 778 * density;
  const int corner = 20 * density;
  ASSERT_EQ(cairo_image_surface_get_width(shown), w);
  ASSERT_EQ(cairo_image_surface_get_height(shown), h);
  EXPECT_LE(MaxDiff(shown, expected, 0, 0, w, h - corner), 1);
  EXPECT_LE(MaxDiff(shown, expected, 0, h - corner, w - corner, h), 1);
}

TEST_P(ScreenshotTest, EveryControlShowsItsFrameAtItsPosition)
{
  const int density = GetParam();
  EditorRig rig(static_cast<float>(density));
  int frames[kNControls] = {};
  SetDistinctValues(rig, frames);
  cairo_surface_t* shown = Render(rig);
  const Surface expected = Compose(density, frames);
  ExpectMatches(shown, expected.get(), density);
}

TEST_P(ScreenshotTest, NeighbouringFramesWouldNotPass)
{
  // The comparison above tells one frame from the next: the needle one frame off differs.
  const int density = GetParam();
  EditorRig rig(static_cast<float>(density));
  int frames[kNControls] = {};
  SetDistinctValues(rig, frames);
  cairo_surface_t* shown = Render(rig);
  for (int delta : {-1, 1})
  {
    int off[kNControls];
    std::copy(std::begin(frames), std::end(frames), std::begin(off));
    off[kNeedle] += delta;
    const Surface wrong = Compose(density, off);
    EXPECT_GT(MaxDiff(shown, wrong.get(), 94 * density, 75 * density, 322 * density, 185 * density),
              32);
  }
}

INSTANTIATE_TEST_SUITE_P(Densities, ScreenshotTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Scale" + std::to_string(info.param); });

struct NeedleCase
{
  const char* name;
  double meter;
  int frame;
};

// Test failures name the case, not its bytes.
void PrintTo(const NeedleCase& c, std::ostream* os)
{
  *os << c.name;
}

class NeedleFrameTest : public ::testing::TestWithParam<NeedleCase>
{
};

TEST_P(NeedleFrameTest, MeterValueChoosesTheNeedleFrame)
{
  EditorRig rig;
  rig.plug->SendParameterValueFromDelegate(ParamIndex::Meter, GetParam().meter, false);
  int frames[kNControls];
  std::fill(std::begin(frames), std::end(frames), 1);
  frames[kMeterFace] = 2; // "Bypass" at its default, 1
  frames[kBypassSwitch] = 2;
  for (int pos = kThresholdKnob; pos <= kOutputKnob; pos++)
    frames[pos] = 1 + static_cast<int>(std::trunc(0.5 + 60.0 * rig.Control(pos)->GetValue()));
  frames[kNeedle] = GetParam().frame;
  cairo_surface_t* shown = Render(rig);
  const Surface expected = Compose(1, frames);
  ExpectMatches(shown, expected.get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, NeedleFrameTest,
                         ::testing::Values(NeedleCase{"One", 1.0, 61}, NeedleCase{"Half", 0.5, 31},
                                           NeedleCase{"Zero", 0.0, 1},
                                           NeedleCase{"AboveOne", 1.3, 61},
                                           NeedleCase{"JustBelowHalfAFrame", 0.0083, 1},
                                           NeedleCase{"JustAboveHalfAFrame", 0.0084, 2}),
                         [](const ::testing::TestParamInfo<NeedleCase>& info)
                         { return info.param.name; });

TEST(ScreenshotDrawScaleTest, DoubleDrawScaleShowsTheSameControlsTwiceAsLarge)
{
  // The handle's scale on a standard display: the standard images, magnified and filtered.
  EditorRig rig;
  rig.Graphics()->Resize(416, 778, 2.f);
  int frames[kNControls] = {};
  SetDistinctValues(rig, frames);
  cairo_surface_t* shown = Render(rig);
  ASSERT_EQ(cairo_image_surface_get_width(shown), 832);
  const Surface small = Compose(1, frames);
  Surface expected(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 832, 1556),
                   &cairo_surface_destroy);
  cairo_t* cr = cairo_create(expected.get());
  cairo_scale(cr, 2, 2);
  cairo_set_source_surface(cr, small.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Filtering at the controls' edges differs a little; inside them it must agree closely.
  for (int pos = 1; pos < kNControls; pos++)
  {
    SCOPED_TRACE(pos);
    const IRECT r = rig.Control(pos)->GetRECT();
    const int x0 = static_cast<int>(r.L) * 2 + 4;
    const int y0 = static_cast<int>(r.T) * 2 + 4;
    const int x1 = static_cast<int>(r.R) * 2 - 4;
    const int y1 = static_cast<int>(r.B) * 2 - 4;
    EXPECT_LE(MaxDiff(shown, expected.get(), x0, y0, x1, y1), 48);
  }
}

} // namespace
} // namespace editor_test
