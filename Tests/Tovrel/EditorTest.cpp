// tovrel editor on this build's bundle, run as a user runs it. Screenshots, taken on the tool's
// own Xvfb, show the committed background where no control lies, at the host's content scale,
// and follow a parameter set on the command line. In a window on a display of the test's, the
// editor takes mouse edits that --verbose reports, its window follows the corner handle, and it
// closes when the window manager asks. Refused requests leave no file behind. A run whose tests
// all skip (no Xvfb) exits with 77, which CTest counts as skipped.

#include "EditorWindow.h"
#include "ScratchFolder.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

using tovrel_test::XvfbServer;

namespace
{

constexpr int kWidth = 416;
constexpr int kHeight = 778;

// A rectangle in editor points.
struct Area
{
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where the layout puts the meter face and the bypass switch, both showing "Bypass".
constexpr Area kMeterFace{65, 45, 286, 150};
constexpr Area kBypassSwitch{178, 697, 60, 36};
constexpr Area kThresholdKnob{58, 400, 106, 106};

// What a PNG holds, as 0xRRGGBB row by row.
struct Picture
{
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::optional<Picture> readPng(const std::string& path)
{
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  std::optional<Picture> picture;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
  {
    picture = Picture{
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), {}};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture->height; ++y)
    {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      picture->pixels.insert(picture->pixels.end(), row, row + picture->width);
    }
    // Opaque pictures only: premultiplied or not, their colours are the same.
    for (uint32_t& p : picture->pixels)
      p = (p >> 24) == 0xFF ? p & 0xFFFFFF : 0xFF000000u | p;
  }
  cairo_surface_destroy(surface);
  return picture;
}

// The largest difference of one colour channel between two pictures over an area in pixels.
int largestDifference(const Picture& a, const Picture& b, const Area& pixels)
{
  int most = 0;
  for (int y = pixels.y; y < pixels.y + pixels.h; ++y)
    for (int x = pixels.x; x < pixels.x + pixels.w; ++x)
      for (int shift : {0, 8, 16, 24})
        most = std::max(
            most, std::abs(int(a.at(x, y) >> shift & 0xFF) - int(b.at(x, y) >> shift & 0xFF)));
  return most;
}

// A screenshot on the tool's own X server: DISPLAY unset.
ToolResult screenshot(const std::string& out, std::vector<std::string> extra)
{
  std::vector<std::string> words = {"editor", "--plugin", tovrelBundle(), "--screenshot", out};
  words.insert(words.end(), extra.begin(), extra.end());
  return ToolProcess(words, {{"DISPLAY", std::nullopt}}).finish();
}

class EditorScreenshot : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (tovrelBundle().empty())
      GTEST_SKIP() << "the build has no Tovrel bundle";
    if (!XvfbServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
  }

  ScratchFolder folder;
};

TEST_F(EditorScreenshot, ShowsTheBackgroundWhereNoControlLiesAtTheHostsContentScale)
{
  struct Case
  {
    std::vector<std::string> extra;
    int scale;
    const char* background;
  };
  // Strips of the background that no control covers: the header above the meter face, and the
  // left margin beside the knobs.
  const Area strips[] = {{0, 0, kWidth, 40}, {10, 200, 20, 180}};
  for (const Case& c : {Case{{}, 1, "BG.png"}, Case{{"--scale", "2"}, 2, "BG@2x.png"}})
  {
    SCOPED_TRACE(c.background);
    const std::string out = folder.file("editor.png");
    const ToolResult result = screenshot(out, c.extra);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto shot = readPng(out);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, kWidth * c.scale);
    ASSERT_EQ(shot->height, kHeight * c.scale);
    const auto background = readPng(std::string(TOVREL_RESOURCES_DIR) + "/" + c.background);
    ASSERT_TRUE(background);
    ASSERT_EQ(background->width, shot->width);
    for (const Area& strip : strips)
    {
      const Area pixels{strip.x * c.scale, strip.y * c.scale, strip.w * c.scale, strip.h * c.scale};
      EXPECT_EQ(largestDifference(*shot, *background, pixels), 0)
          << "strip at " << strip.x << ", " << strip.y;
    }
    // The controls are drawn over it: the meter face is not the background's dark well.
    EXPECT_GT(largestDifference(*shot, *background,
                                {kMeterFace.x * c.scale, kMeterFace.y * c.scale,
                                 kMeterFace.w * c.scale, kMeterFace.h * c.scale}),
              100);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"editor.png"});
  }
}

TEST_F(EditorScreenshot, TheMeterFaceFollowsTheBypassSetOnTheCommandLine)
{
  const std::string off = folder.file("bypass0.png");
  const std::string on = folder.file("bypass1.png");
  // By id: two parameters are titled "Bypass"; 8 is the one the meter face shows.
  for (const auto& [path, setting] : {std::pair{off, "8=0"}, std::pair{on, "8=1"}})
  {
    const ToolResult result = screenshot(path, {"--set", setting});
    ASSERT_EQ(result.exitCode, 0) << setting << ": " << result.err;
  }
  const auto a = readPng(off);
  const auto b = readPng(on);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, kWidth);
  ASSERT_EQ(b->width, kWidth);
  size_t inside = 0;
  size_t onSwitch = 0;
  size_t elsewhere = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      if (a->at(x, y) == b->at(x, y))
        continue;
      if (kMeterFace.contains(x, y))
        ++inside;
      else if (kBypassSwitch.contains(x, y))
        ++onSwitch;
      else
        ++elsewhere;
    }
  // A visibly different face (at least a twentieth of it), the switch of the same parameter
  // turned, and nothing else.
  EXPECT_GT(inside, static_cast<size_t>(kMeterFace.w * kMeterFace.h / 20));
  EXPECT_GT(onSwitch, 0u);
  EXPECT_EQ(elsewhere, 0u);
}

TEST_F(EditorScreenshot, WarnsOfEachImageOrFontThatTheBundleLacksOrThatDoesNotDecode)
{
  // A copy of the bundle without its background, with the knobs, a HiDPI face and the font cut.
  const std::string copy = folder.file("Damaged.vst3");
  std::filesystem::copy(tovrelBundle(), copy, std::filesystem::copy_options::recursive);
  std::filesystem::rename(copy + "/Contents/x86_64-linux/Tovrel.so",
                          copy + "/Contents/x86_64-linux/Damaged.so");
  const std::string resources = copy + "/Contents/Resources/";
  std::filesystem::remove(resources + "BG.png");
  for (const char* name : {"KNOB.png", "VU@2x.png", "Roboto-Regular.ttf"})
    std::filesystem::resize_file(resources + name, 2000);

  const std::string out = folder.file("editor.png");
  const ToolResult result = screenshot(out, {"--plugin", copy});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(readPng(out));
  const std::string warning = "tovrel editor: warning: ";
  EXPECT_EQ(result.err, warning + "the plug-in's bundle lacks " + resources +
                            "BG.png (No such file or directory); its editor will draw without "
                            "it\n" +
                            warning + resources +
                            "KNOB.png does not decode (outofdata); the editor will draw without "
                            "it\n" +
                            warning + resources +
                            "VU@2x.png does not decode (outofdata); the editor will draw without "
                            "it\n" +
                            warning + resources +
                            "Roboto-Regular.ttf does not decode (it is cut short); the editor "
                            "will draw without it\n");
}

TEST_F(EditorScreenshot, ItsPrivateXServerGoesWhenTheToolIsKilledOutright)
{
  ToolProcess tool({"editor", "--plugin", tovrelBundle(), "--screenshot", folder.file("e.png"),
                    "--seconds", "60"},
                   {{"DISPLAY", std::nullopt}});
  // The tool's child Xvfb, once started.
  const auto childServer = [&]() -> pid_t
  {
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
      std::ifstream stat(entry.path() / "stat");
      std::string pidText, name, state;
      pid_t parent = 0;
      if (stat >> pidText >> name >> state >> parent && parent == tool.id() && name == "(Xvfb)")
        return std::stoi(pidText);
    }
    return 0;
  };
  // Up and serving: the tool holds a connection to it (killed before it has told its display,
  // Xvfb would die of the broken pipe anyway).
  const auto connected = [&]
  {
    std::error_code error;
    const auto fds = "/proc/" + std::to_string(tool.id()) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error))
      if (std::filesystem::read_symlink(fd.path(), error).string().starts_with("socket:"))
        return true;
    return false;
  };
  pid_t server = 0;
  ASSERT_TRUE(
      waitFor([&] { return ((server = childServer()) != 0 && connected()) || !tool.running(); }));
  ASSERT_NE(server, 0) << tool.finish().err;
  kill(tool.id(), SIGKILL);
  EXPECT_EQ(tool.finish().exitCode, 128 + SIGKILL);
  // Gone, or dead and waiting for the system to reap it.
  const auto gone = [&]
  {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
  };
  EXPECT_TRUE(waitFor(gone)) << "Xvfb " << server << " still runs";
  if (!gone())
    kill(server, SIGKILL);
}

TEST_F(EditorWindow, TakesEditsFollowsTheCornerHandleAndClosesWhenTheWindowManagerAsks)
{
  ASSERT_TRUE(probe->HasXTest());
  std::unique_ptr<ToolProcess> tool;
  xcb_window_t window = XCB_NONE;
  xcb_window_t editor = XCB_NONE;
  ASSERT_NO_FATAL_FAILURE(startShown({"--verbose"}, &tool, &window, &editor));
  EXPECT_EQ(probe->State(window)->width, kWidth);
  EXPECT_EQ(probe->State(editor)->height, kHeight);

  // Threshold, at the top of its travel by default, dragged downwards from its centre.
  drag(editor, kThresholdKnob.x + kThresholdKnob.w / 2, kThresholdKnob.y + kThresholdKnob.h / 2, 0,
       60);
  EXPECT_TRUE(
      waitFor([&] { return tool->out().find("end edit \"Threshold\"") != std::string::npos; }))
      << tool->out();

  // The corner handle, dragged outwards: the editor asks for more room and the host's window
  // grows with it.
  drag(editor, kWidth - 6, kHeight - 6, 80, 120);
  EXPECT_TRUE(waitFor(
      [&]
      {
        const auto outer = probe->State(window);
        const auto inner = probe->State(editor);
        return outer && inner && outer->width > kWidth && outer->width == inner->width &&
               outer->height == inner->height;
      }));

  askToClose(window);
  const ToolResult result = tool->finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(toolWindow(), static_cast<xcb_window_t>(XCB_NONE));

  // The gesture as the host saw it: begin, edits with the plug-in's text, end, in that order.
  const std::regex gesture("begin edit \"Threshold\"\n(edit \"Threshold\" [0-9.]+ \\([-0-9.]+ "
                           "dB\\)\n)+end edit \"Threshold\"\n");
  EXPECT_TRUE(std::regex_search(result.out, gesture)) << result.out;
  // ... and the knob went down.
  const std::regex edit("edit \"Threshold\" ([0-9.]+)");
  double last = 1.0;
  for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), edit);
       it != std::sregex_iterator(); ++it)
    last = std::stod((*it)[1]);
  EXPECT_LT(last, 0.9) << result.out;
}

TEST_F(EditorWindow, ClosesByItselfAfterTheSecondsGiven)
{
  auto tool = start({"--seconds", "0.5"});
  const ToolResult result = tool->finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("editor:   Tovrel, 416 x 778 pixels"), std::string::npos) << result.out;
  EXPECT_EQ(toolWindow(), static_cast<xcb_window_t>(XCB_NONE));
}

TEST(EditorErrors, RefusedRequestsSayWhyOnOneLineAndLeaveNoFile)
{
  if (tovrelBundle().empty())
    GTEST_SKIP() << "the build has no Tovrel bundle";
  ScratchFolder folder;
  ScratchFolder empty; // a PATH without Xvfb
  const std::string out = folder.file("out.png");
  const std::string plugin = tovrelBundle();
  struct Case
  {
    std::vector<std::string> words;
    ToolProcess::Environment environment;
    std::string message;
  };
  const std::optional<std::string> unset;
  const Case cases[] = {
      {{"--set", "Nope=1", "--screenshot", out}, {{"DISPLAY", unset}}, "Nope"},
      {{"--set", "Threshold=99", "--screenshot", out}, {{"DISPLAY", unset}}, "Threshold"},
      {{"--set", "Threshold", "--screenshot", out}, {{"DISPLAY", unset}}, "NAME=VALUE"},
      {{"--scale", "0", "--screenshot", out}, {{"DISPLAY", unset}}, "--scale must be from 0.5"},
      {{"--seconds", "soon", "--screenshot", out}, {{"DISPLAY", unset}}, "--seconds"},
      {{"--screenshot", folder.file("missing/out.png")}, {{"DISPLAY", unset}}, "cannot write"},
      {{"--screenshot", out, "stray"}, {{"DISPLAY", unset}}, "unexpected argument \"stray\""},
      {{"--seconds", "1"}, {{"DISPLAY", unset}}, "DISPLAY is unset"},
      {{"--screenshot", out}, {{"DISPLAY", ":987654"}}, "X display \":987654\""},
      {{"--screenshot", out},
       {{"DISPLAY", unset}, {"PATH", empty.file("")}},
       "Xvfb is not installed"},
      {{"--plugin", folder.file("none.vst3"), "--screenshot", out},
       {{"DISPLAY", unset}},
       "cannot load plug-in"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.message);
    // A later --plugin names another bundle.
    std::vector<std::string> words = {"editor", "--plugin", plugin};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolResult result = ToolProcess(words, c.environment).finish();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.rfind("tovrel editor: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(folder.names().empty());
  }
}

} // namespace

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (result == 0 && unit.test_to_run_count() > 0 &&
      unit.skipped_test_count() == unit.test_to_run_count())
    return 77;
  return result;
}
