// tovrel_screenshot, run as a user runs it: its PNG is the panel the plug-in class shows.

#include "EditorRig.h"

#include <ostream>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace editor_test
{
namespace
{

// Gives each test a new directory of its own for the PNG and the tool's error output, so a PNG
// found there can only come from that test's own run.
class ToolTest : public ::testing::Test
{
protected:
  ToolTest()
  {
    // mkdtemp writes the chosen name over the six X's, so it needs this string's own writable
    // buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "screenshot-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~ToolTest() override { std::filesystem::remove_all(dir); }

  // Runs the tool with args; returns its exit status, with its error output in errors.
  int Run(const std::string& args)
  {
    const std::string errFile = (dir / "stderr.txt").string();
    // The shell splits args, so callers put single quotes around paths and around values with
    // spaces.
    const std::string command =
        std::string("'") + TOVREL_SCREENSHOT_TOOL + "' " + args + " 2>'" + errFile + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A tool ended by a signal gives -1, which no exit status from 0 to 255 can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out(const char* name) const { return (dir / name).string(); }

  std::filesystem::path dir;
  std::string errors;
};

// The largest difference of a colour byte over the area of a. The size is taken from a alone, so b
// must be at least as large; the test checks the PNG's size before it calls this.
int MaxDiff(cairo_surface_t* a, cairo_surface_t* b)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a);
  const int h = cairo_image_surface_get_height(a);
  const unsigned char* da = cairo_image_surface_get_data(a);
  const unsigned char* db = cairo_image_surface_get_data(b);
  int worst = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) // the PNG carries no alpha; the panel is opaque
      {
        // Each surface is stepped by its own stride, since rows can carry padding and the two need
        // not agree.
        const int va = da[y * cairo_image_surface_get_stride(a) + 4 * x + c];
        const int vb = db[y * cairo_image_surface_get_stride(b) + 4 * x + c];
        worst = std::max(worst, std::abs(va - vb));
      }
  return worst;
}

TEST_F(ToolTest, WritesThePanelWithTheParametersSet)
{
  // The threshold's name is given in lower case, and Oversampling by its display text, quoted to
  // stay one argument. The rig below is set to the same state, with -10 as 0.5 normalized and the
  // text as 1.0.
  ASSERT_EQ(Run("--screenshot '" + Out("panel.png") +
                "' --set threshold=-10 --set Ratio=8 --set Oversampling='Oversampling On' "
                "--set Bypass=0 --set Meter=0.5"),
            0)
      << errors;
  cairo_surface_t* png = cairo_image_surface_create_from_png(Out("panel.png").c_str());
  // cairo hands back a surface object even when reading the file fails, so the status has to be
  // asked.
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

  EditorRig rig;
  rig.HostSets(ParamIndex::Threshold, 0.5);
  rig.HostSets(ParamIndex::Ratio, rig.plug->GetParam(ParamIndex::Ratio)->ToNormalized(8.0));
  rig.HostSets(ParamIndex::Oversampling, 1.0);
  rig.HostSets(ParamIndex::Bypass, 0.0);
  rig.plug->SendParameterValueFromDelegate(ParamIndex::Meter, 0.5, false);
  // The new values reach the surface when Tick draws, so this comes before GetSurface is compared.
  rig.Graphics()->SetAllControlsDirty();
  rig.Graphics()->Tick();

  ASSERT_EQ(cairo_image_surface_get_width(png), 416);
  ASSERT_EQ(cairo_image_surface_get_height(png), 778);
  EXPECT_LE(MaxDiff(png, rig.Graphics()->GetSurface()), 1);

  // And it is not the default panel.
  EditorRig defaults;
  defaults.Graphics()->SetAllControlsDirty();
  defaults.Graphics()->Tick();
  // A difference above 32 somewhere shows that the match within 1 above could not come from a tool
  // that ignores --set.
  EXPECT_GT(MaxDiff(png, defaults.Graphics()->GetSurface()), 32);
  cairo_surface_destroy(png);
}

struct ScaleCase
{
  const char* name;
  const char* scale;
  int width;
  int height;
};

// Test failures name the case, not its bytes.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
  *os << c.name;
}

class ToolScaleTest : public ToolTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(ToolScaleTest, ScaleSetsThePixelsPerPoint)
{
  ASSERT_EQ(Run("--screenshot '" + Out("s.png") + "' --scale " + GetParam().scale), 0) << errors;
  cairo_surface_t* png = cairo_image_surface_create_from_png(Out("s.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), GetParam().width);
  EXPECT_EQ(cairo_image_surface_get_height(png), GetParam().height);
  cairo_surface_destroy(png);
}

// The sizes are 416 by 778 times the scale: at 1.5 that is 624 by 1167.
INSTANTIATE_TEST_SUITE_P(Scales, ToolScaleTest,
                         ::testing::Values(ScaleCase{"One", "1", 416, 778},
                                           ScaleCase{"Two", "2", 832, 1556},
                                           ScaleCase{"OneAndAHalf", "1.5", 624, 1167},
                                           ScaleCase{"Half", "0.5", 208, 389}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info)
                         { return info.param.name; });

struct BadCase
{
  const char* name;
  const char* args;
  // In the cases below, 1 goes with a well-formed --set whose name or value is refused, and 2 with
  // a fault in the arguments themselves, such as a --set without an equals sign or a scale of 9.
  int status;
  const char* message;
};

// Test failures name the case, not its bytes.
void PrintTo(const BadCase& c, std::ostream* os)
{
  *os << c.name;
}

class ToolErrorTest : public ToolTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(ToolErrorTest, RefusesWithAMessageAndWritesNothing)
{
  // The output path is a good one, so the refusal comes from the case's own arguments.
  EXPECT_EQ(Run(std::string("--screenshot '") + Out("x.png") + "' " + GetParam().args),
            GetParam().status);
  EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(Out("x.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ToolErrorTest,
    ::testing::Values(BadCase{"UnknownName", "--set Loudness=3", 1,
                              "no parameter named \"Loudness\""},
                      BadCase{"NoNumber", "--set Threshold=loud", 1, "is no value for Threshold"},
                      BadCase{"NoEquals", "--set Threshold", 2, "--set takes NAME=VALUE"},
                      BadCase{"ScaleTooLarge", "--scale 9", 2, "--scale takes a number"},
                      BadCase{"ScaleNotANumber", "--scale two", 2, "--scale takes a number"},
                      BadCase{"UnknownArgument", "--frobnicate", 2, "unknown argument"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST_F(ToolTest, OutputIsRequired)
{
  // The scale is valid by itself, so the missing output is what gets refused.
  EXPECT_EQ(Run("--scale 1"), 2);
  EXPECT_NE(errors.find("--screenshot OUT.png is required"), std::string::npos) << errors;
}

} // namespace
} // namespace editor_test
