#pragma once

// The pieces of the X11 tests: a private X server per test program, a host's parent window,
// frame and run loop around an editor delegate whose graphics context is an IGraphicsLinux, and
// controls that fill their area with one colour and record the mouse calls that reach them.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IControl.h"
#include "IGraphicsEditorDelegate.h"
#include "IGraphicsLinux.h"
#include "IPtr.h"
#include "XProbe.h"
#include "XvfbTest.h"

namespace tovrel_test
{

using namespace iplug;
using namespace iplug::igraphics;

// What a MouseProbe heard.
struct MouseCall
{
  std::string kind; // down, up, drag, dbl, wheel, over, out
  float x = 0.f;
  float y = 0.f;
  float dX = 0.f; // drag: the step; wheel: the delta
  float dY = 0.f;
  IMouseMod mod;
};

// A control that fills its rectangle with one colour and records the mouse.
class MouseProbe : public IControl
{
public:
  MouseProbe(const IRECT& r, IColor color, int paramIdx = kNoParameter)
      : IControl(r, paramIdx), mColor(color)
  {
  }

  void Draw(IGraphics& g) override
  {
    nDraws++;
    g.FillRect(mColor, GetRECT());
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    calls.push_back({"down", x, y, 0.f, 0.f, mod});
    if (onDown)
      onDown();
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    calls.push_back({"up", x, y, 0.f, 0.f, mod});
    if (onUp)
      onUp();
  }
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override
  {
    calls.push_back({"drag", x, y, dX, dY, mod});
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override
  {
    calls.push_back({"dbl", x, y, 0.f, 0.f, mod});
  }
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override
  {
    calls.push_back({"wheel", x, y, d, 0.f, mod});
  }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    calls.push_back({"over", x, y, 0.f, 0.f, mod});
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    calls.push_back({"out", 0.f, 0.f, 0.f, 0.f, IMouseMod()});
    IControl::OnMouseOut();
  }

  void SetColor(IColor color)
  {
    mColor = color;
    SetDirty(false);
  }
  // The kinds of the calls so far, without the mouse-over ones.
  std::vector<std::string> Kinds() const
  {
    std::vector<std::string> kinds;
    for (const MouseCall& c : calls)
    {
      if (c.kind != "over" && c.kind != "out")
        kinds.push_back(c.kind);
    }
    return kinds;
  }
  const MouseCall* Last(const std::string& kind) const
  {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    {
      if (it->kind == kind)
        return &*it;
    }
    return nullptr;
  }

  int nDraws = 0;
  std::vector<MouseCall> calls;
  std::function<void()> onDown;
  std::function<void()> onUp;

private:
  IColor mColor;
};

// An editor delegate that records the host's context-menu requests.
class TestDelegate : public IGEditorDelegate
{
public:
  TestDelegate() : IGEditorDelegate(2) {}
  bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override
  {
    menus.push_back({paramIdx, x, y});
    return true;
  }
  struct Menu
  {
    int paramIdx;
    float x;
    float y;
  };
  std::vector<Menu> menus;
};

// 0xRRGGBB of an opaque colour, as the window shows it.
inline uint32_t RGB(const IColor& c)
{
  return static_cast<uint32_t>(c.R << 16 | c.G << 8 | c.B);
}

inline const IColor kBackColor(255, 40, 60, 80);
inline const IColor kProbeColor(255, 200, 30, 10);

// A host around one editor: its top-level window, frame and run loop, and the delegate whose
// contexts are IGraphicsLinux of w x h points, laid out as a background and one probe control.
class EditorHost
{
public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 200;
  inline static const IRECT kProbeRect{40.f, 50.f, 140.f, 150.f};

  EditorHost(int parentWidth = 1000, int parentHeight = 800)
      : parent(parentWidth, parentHeight, "Tovrel test host"),
        runLoop(Steinberg::IPtr<harness::RunLoop>::adopt(new harness::RunLoop())),
        frame(Steinberg::IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(runLoop.get()))),
        probe(parent.Connection())
  {
    delegate.mMakeGraphicsFunc = [this]() -> IGraphics*
    {
      auto* g = new IGraphicsLinux(delegate, width, height, 60, 1.f);
      if (drawScale != 1.f)
        g->Resize(width, height, drawScale);
      if (screenScale != 1.f)
        g->SetScreenScale(screenScale);
      g->SetRunLoop(giveRunLoop ? runLoop.get() : nullptr);
      return g;
    };
    delegate.mLayoutFunc = [this](IGraphics* g)
    {
      g->AttachControl(new MouseProbe(g->GetBounds(), kBackColor));
      mouse =
          static_cast<MouseProbe*>(g->AttachControl(new MouseProbe(kProbeRect, kProbeColor, 0)));
    };
  }
  ~EditorHost() { delegate.CloseWindow(); }

  // Opens the editor as a view's attached does; null when it did not open.
  void* Open() { return delegate.OpenWindow(parent.ViewParent()); }
  void Close() { delegate.CloseWindow(); }
  IGraphicsLinux* Graphics() const { return static_cast<IGraphicsLinux*>(delegate.GetUI()); }

  // Pumps the run loop and the host's own connection until done() holds or 10 s have passed.
  bool PumpUntil(const std::function<bool()>& done)
  {
    return runLoop->runUntil(
        [&]
        {
          parent.Pump();
          return done();
        },
        std::chrono::seconds(10));
  }
  void PumpFor(int ms)
  {
    runLoop->runUntil(
        [&]
        {
          parent.Pump();
          return false;
        },
        std::chrono::milliseconds(ms));
  }

  // What the editor's window shows now, in window pixels (the part on screen).
  std::optional<Image> CaptureEditor(int w, int h) const
  {
    return probe.Capture(Graphics()->GetWindow(), 0, 0, w, h);
  }
  // Pumps until the editor's window shows rgb at pixel (x, y).
  bool PumpUntilPixel(int x, int y, uint32_t rgb)
  {
    return PumpUntil(
        [&]
        {
          const auto image = probe.Capture(Graphics()->GetWindow(), x, y, 1, 1);
          return image && image->At(0, 0) == rgb;
        });
  }

  int width = kWidth;
  int height = kHeight;
  float drawScale = 1.f;
  float screenScale = 1.f;
  bool giveRunLoop = true;

  harness::X11ParentWindow parent;
  Steinberg::IPtr<harness::RunLoop> runLoop;
  Steinberg::IPtr<harness::PlugFrame> frame;
  XProbe probe;
  TestDelegate delegate;
  MouseProbe* mouse = nullptr; // the probe control of the open context
};

} // namespace tovrel_test
