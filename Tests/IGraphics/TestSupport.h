/*
 * Gives the graphics tests their fakes and helpers: a clock moved by hand, a delegate and a
 * control that log the calls they get, scoped changes to the file system and the environment, and
 * cairo functions that write PNG files and read pixels back. The recorders append short strings
 * such as "begin 3" to a vector, so a test can compare the order of calls as well as their number.
 * The free functions are inline, so several test sources can include the header.
 */
#pragma once

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphicsEditorDelegate.h"
#include "IGraphicsHeadless.h"

namespace tovrel_test
{

using namespace iplug;
using namespace iplug::igraphics;

// A clock the test moves by hand.
struct FakeClock
{
  // A default-constructed time point is the epoch, so the start value can be told apart from a
  // time that was never set.
  IGraphics::TimePoint now{std::chrono::seconds(1000)};

  // The cast is needed where the clock counts in whole ticks, because a fractional duration does
  // not convert to one implicitly. Anything smaller than a tick is dropped.
  void AdvanceMs(double ms)
  {
    now += std::chrono::duration_cast<IGraphics::TimePoint::duration>(
        std::chrono::duration<double, std::milli>(ms));
  }
  // The returned function holds a pointer to this object and reads now at each call, so later
  // advances are seen. The FakeClock must outlive whatever keeps the function.
  IGraphics::Clock AsClock()
  {
    return [this] { return now; };
  }
};

// An editor delegate that records what the editor tells the host.
class RecordingDelegate : public IGEditorDelegate
{
public:
  explicit RecordingDelegate(int nParams = 10) : IGEditorDelegate(nParams) {}

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override
  {
    events.push_back("begin " + std::to_string(paramIdx));
  }
  // Besides logging, this writes the value into the parameter, so a test can read it back
  // afterwards. The index must belong to an existing parameter, as the result of GetParam is used
  // unchecked.
  void SendParameterValueFromUI(int paramIdx, double normalized) override
  {
    events.push_back("send " + std::to_string(paramIdx));
    lastSent = normalized;
    GetParam(paramIdx)->SetNormalized(normalized);
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override
  {
    events.push_back("end " + std::to_string(paramIdx));
  }
  bool PopupHostContextMenuForParam(int paramIdx, float, float) override
  {
    events.push_back("menu " + std::to_string(paramIdx));
    return true;
  }
  // The answer repeats the request: true just when a platform resize was asked for.
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override
  {
    resizes.push_back({viewWidth, viewHeight, needsPlatformResize});
    return needsPlatformResize;
  }
  void OnParamChangeUI(int paramIdx, EParamSource source) override
  {
    uiChanges.push_back({paramIdx, source});
  }
  void OnUIClose() override { nUIClose++; }

  struct Resize
  {
    int w;
    int h;
    bool needsPlatformResize;
  };
  std::vector<std::string> events;
  std::vector<Resize> resizes;
  std::vector<std::pair<int, EParamSource>> uiChanges;
  // Lies outside the normalized range of 0 to 1, so a test can tell that nothing has been sent
  // yet.
  double lastSent = -1.0;
  int nUIClose = 0;
};

// A control that fills its rectangle and records what reaches it.
class ProbeControl : public IControl
{
public:
  explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter, IColor color = COLOR_BLACK)
      : IControl(r, paramIdx), mColor(color)
  {
  }

  // Filling the whole rectangle makes each drawn area visible in the pixels, while the counter
  // shows how often a redraw happened.
  void Draw(IGraphics& g) override
  {
    nDraws++;
    g.FillRect(mColor, GetRECT());
  }
  void OnMouseDown(float, float, const IMouseMod&) override { events.push_back("down"); }
  void OnMouseUp(float, float, const IMouseMod&) override { events.push_back("up"); }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override
  {
    events.push_back("drag");
  }
  // The base handler still runs after the logging, so the control keeps its inherited double-click
  // behaviour.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override
  {
    events.push_back("dbl");
    IControl::OnMouseDblClick(x, y, mod);
  }
  void OnMouseWheel(float, float, const IMouseMod&, float) override { events.push_back("wheel"); }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    // The hover state is read before the base handler runs, so "enter" is logged only while the
    // control does not yet count as hovered.
    if (!GetMouseIsOver())
      events.push_back("enter");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    events.push_back("leave");
    IControl::OnMouseOut();
  }
  void OnInit() override { events.push_back("init"); }
  void OnResize() override { events.push_back("resize"); }
  void OnRescale() override { events.push_back("rescale"); }
  void OnAttached() override { events.push_back("attached"); }

  int nDraws = 0;
  std::vector<std::string> events;

private:
  IColor mColor;
};

// A folder of its own under the system's temporary folder, removed at the end of the test.
class TempDir
{
public:
  TempDir()
  {
    // mkdtemp overwrites the X characters in place, so it needs a writable string and not a
    // literal. The path copies the result before the string goes out of scope.
    std::string pattern = (std::filesystem::temp_directory_path() / "igfx-XXXXXX").string();
    mPath = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(mPath); }
  const std::filesystem::path& Path() const { return mPath; }
  // Creates the parent folders but not the last component: Sub("a/b.png") makes the folder a and
  // returns the path of a file that is still to be written.
  std::string Sub(const std::string& rel) const
  {
    const std::filesystem::path p = mPath / rel;
    std::filesystem::create_directories(p.parent_path());
    return p.string();
  }

private:
  std::filesystem::path mPath;
};

// Sets an environment variable for the scope of a test (unset for nullopt), then restores it.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : mName(name)
  {
    // The old value is copied before the change, since setenv and unsetenv may invalidate the
    // pointer that getenv returned. The environment belongs to the whole process, so no other
    // thread should use it meanwhile.
    if (const char* old = std::getenv(name))
      mOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv()
  {
    // A variable that was set to an empty string is restored as empty, because mOld then holds a
    // value; only one that was absent is unset again.
    if (mOld)
      setenv(mName.c_str(), mOld->c_str(), 1);
    else
      unsetenv(mName.c_str());
  }

private:
  std::string mName;
  std::optional<std::string> mOld;
};

// Writes a PNG of w x h pixels in one opaque colour (0xRRGGBB).
inline void WritePNG(const std::string& path, int w, int h, uint32_t rgb)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Each byte is shifted down, masked and scaled to 0..1, as cairo expects: 0xFF8000 gives 1.0,
  // 128 / 255 and 0.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// Writes a PNG of frames stacked vertically, each w x frameH pixels in one opaque colour.
inline void WriteFramesPNG(const std::string& path, int w, int frameH,
                           const std::vector<uint32_t>& rgbs)
{
  const int n = static_cast<int>(rgbs.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, frameH * n);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < n; i++)
  {
    const uint32_t rgb = rgbs[static_cast<size_t>(i)];
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
    // Frame i covers the rows from i * frameH up to, but not including, (i + 1) * frameH, so the
    // first colour is at the top. The edges fall on whole pixels, so neighbouring frames do not
    // blend.
    cairo_rectangle(cr, 0, i * frameH, w, frameH);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

inline void WriteText(const std::string& path, const std::string& text)
{
  // The temporary stream is closed at the end of this statement, so the text is in the file when
  // the function returns. Earlier content is replaced.
  std::ofstream(path) << text;
}

// The pixel at (x, y) of an ARGB32 surface, as 0xAARRGGBB (premultiplied).
inline uint32_t PixelAt(cairo_surface_t* s, int x, int y)
{
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The stride is in bytes and may exceed 4 * width, so rows cannot be found from the width. There
  // is no range check: x and y must lie inside the surface.
  return *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
}

// Whether any pixel of the rectangle [x0, x1) x [y0, y1) differs from `background`.
inline bool AnyPixelDiffers(cairo_surface_t* s, int x0, int y0, int x1, int y1, uint32_t background)
{
  // Stops at the first difference. A rectangle with x1 <= x0 or y1 <= y0 holds no pixels and gives
  // false.
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (PixelAt(s, x, y) != background)
        return true;
  return false;
}

// A fixed location, so tests that open this file need the font installed there.
inline const char* RobotoPath()
{
  return "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
}

} // namespace tovrel_test
