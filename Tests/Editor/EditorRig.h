#pragma once

// A host around one Tovrel instance with its editor open headless: host context, recording
// component handler (with context menus), a frame that grants resizes, and the view attached.
// Mouse events go to the graphics context as the window would send them, in editor points.

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

#include "Harness/ComponentHandler.h"
#include "Harness/HostApplication.h"
#include "IBubbleControl.h"
#include "IControl.h"
#include "IGraphicsHeadless.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "Tovrel.h"

namespace editor_test
{

using namespace iplug;
using namespace iplug::igraphics;
using harness::HandlerCall;
using Steinberg::IPtr;

// The host's frame: records every resize request and grants it, as a host does.
class RecordingFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
  struct Request
  {
    int width;
    int height;
  };

  // main thread
  Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
  {
    if (!view || !newSize)
      return Steinberg::kInvalidArgument;
    requests.push_back({newSize->getWidth(), newSize->getHeight()});
    return view->onSize(newSize);
  }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (Steinberg::answerInterfaces<Steinberg::IPlugFrame>(this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  std::vector<Request> requests;
};

// Positions in the control list.
enum ListPos
{
  kBackground = 0,
  kMeterFace,
  kThresholdKnob,
  kAttackKnob,
  kReleaseKnob,
  kRatioKnob,
  kMixKnob,
  kOutputKnob,
  kBypassSwitch,
  kSidechainSwitch,
  kOversamplingSwitch,
  kNeedle,
  kNControls
};

// A test name for a list position.
inline std::string PosName(int pos)
{
  static const char* const kNames[kNControls] = {"Background",
                                                 "MeterFace",
                                                 "Threshold",
                                                 "Attack",
                                                 "Release",
                                                 "Ratio",
                                                 "Mix",
                                                 "Output",
                                                 "BypassSwitch",
                                                 "SidechainSwitch",
                                                 "OversamplingSwitch",
                                                 "Needle"};
  return pos >= 0 && pos < kNControls ? kNames[pos] : "Pos" + std::to_string(pos);
}
inline std::string PosParamName(const ::testing::TestParamInfo<int>& info)
{
  return PosName(info.param);
}

class EditorRig
{
public:
  // screenScale: the display's density the host reports before attaching (0: none reported).
  explicit EditorRig(float screenScale = 0.f)
  {
    host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication(u"Editor Test"));
    plug = new Tovrel(InstanceInfo());
    EXPECT_EQ(plug->initialize(static_cast<Steinberg::Vst::IHostApplication*>(host.get())),
              Steinberg::kResultOk);
    handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(true));
    plug->setComponentHandler(handler.get());
    frame = IPtr<RecordingFrame>::adopt(new RecordingFrame());
    view = IPtr<Steinberg::IPlugView>::adopt(plug->createView("editor"));
    if (!view)
    {
      ADD_FAILURE() << "no editor view";
      return;
    }
    view->setFrame(frame.get());
    if (screenScale > 0.f)
    {
      if (auto scaleSupport =
              Steinberg::queryAs<Steinberg::IPlugViewContentScaleSupport>(view.get()))
        scaleSupport->setContentScaleFactor(screenScale);
    }
    Open();
  }

  ~EditorRig()
  {
    if (view)
    {
      if (attached)
        view->removed();
      view->setFrame(nullptr);
      view.reset();
    }
    plug->setComponentHandler(nullptr);
    plug->terminate();
    plug->release();
  }

  EditorRig(const EditorRig&) = delete;
  EditorRig& operator=(const EditorRig&) = delete;

  // main thread: attaches the view to a pretend parent window, which opens the editor.
  void Open()
  {
    attached = view->attached(&parentWindow, "X11EmbedWindowID") == Steinberg::kResultOk;
    EXPECT_TRUE(attached);
    if (Graphics())
      Graphics()->SetClock([this] { return now; });
    handler->clear();
  }
  void Close()
  {
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    attached = false;
  }

  IGraphicsHeadless* Graphics() const { return dynamic_cast<IGraphicsHeadless*>(plug->GetUI()); }
  IControl* Control(int pos) const { return Graphics()->GetControl(pos); }
  IBubbleControl* Bubble() const { return Graphics()->GetBubbleControl(0); }
  bool BubbleShown() const
  {
    return Bubble() && Bubble()->GetState() != IBubbleControl::EState::Hidden;
  }
  double Normalized(int paramIdx) const { return plug->GetParam(paramIdx)->GetNormalized(); }

  // main thread: a value from the host, through the controller as a host sends it.
  void HostSets(int paramIdx, double normalized)
  {
    EXPECT_EQ(plug->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(paramIdx), normalized),
              Steinberg::kResultOk);
  }

  // The middle of a control's rectangle.
  static float MidX(const IControl* c) { return c->GetRECT().MW(); }
  static float MidY(const IControl* c) { return c->GetRECT().MH(); }

  // Mouse events as the window sends them. The left button unless mod says otherwise.
  void Press(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    Graphics()->OnMouseDown(x, y, mod);
  }
  void Release(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    Graphics()->OnMouseUp(x, y, mod);
  }
  void Drag(float x, float y, float dX, float dY, IMouseMod mod = IMouseMod(true))
  {
    Graphics()->OnMouseDrag(x, y, dX, dY, mod);
  }
  void Click(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    Press(x, y, mod);
    Release(x, y, mod);
  }
  // A point where a press reaches the control at pos: its middle, except on the meter face,
  // whose middle lies under the needle.
  float SpotX(int pos) const { return MidX(Control(pos)); }
  float SpotY(int pos) const
  {
    if (pos == kMeterFace)
      return (Control(kNeedle)->GetRECT().B + Control(kMeterFace)->GetRECT().B) * 0.5f;
    return MidY(Control(pos));
  }
  void ClickControl(int pos, IMouseMod mod = IMouseMod(true))
  {
    Click(SpotX(pos), SpotY(pos), mod);
  }
  // A double-click as the window reports it: a press and release, then a second press that
  // arrives as a double-click, and its release.
  void DoubleClick(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    Click(x, y, mod);
    Graphics()->OnMouseDblClick(x, y, mod);
    Release(x, y, mod);
  }
  void Wheel(float x, float y, float delta, IMouseMod mod = IMouseMod())
  {
    Graphics()->OnMouseWheel(x, y, mod, delta);
  }

  // The host's record of edits and menus since the last clear.
  std::vector<HandlerCall> Calls() const { return handler->calls(); }

  IPtr<harness::HostApplication> host;
  Tovrel* plug = nullptr;
  IPtr<harness::ComponentHandler> handler;
  IPtr<RecordingFrame> frame;
  IPtr<Steinberg::IPlugView> view;
  bool attached = false;
  int parentWindow = 0; // its address stands for the host's window
  IGraphics::TimePoint now{std::chrono::seconds(100)};
};

inline HandlerCall Begin(int id)
{
  return {HandlerCall::Kind::BeginEdit, static_cast<Steinberg::Vst::ParamID>(id)};
}
inline HandlerCall Perform(int id, double value)
{
  return {HandlerCall::Kind::PerformEdit, static_cast<Steinberg::Vst::ParamID>(id), value};
}
inline HandlerCall End(int id)
{
  return {HandlerCall::Kind::EndEdit, static_cast<Steinberg::Vst::ParamID>(id)};
}
inline HandlerCall Menu(int id)
{
  HandlerCall call{HandlerCall::Kind::CreateContextMenu, static_cast<Steinberg::Vst::ParamID>(id)};
  call.hasParameter = true;
  return call;
}

// Only the edit calls (begin, perform, end) of a record.
inline std::vector<HandlerCall> Edits(const std::vector<HandlerCall>& calls)
{
  std::vector<HandlerCall> edits;
  for (const HandlerCall& c : calls)
  {
    if (c.kind == HandlerCall::Kind::BeginEdit || c.kind == HandlerCall::Kind::PerformEdit ||
        c.kind == HandlerCall::Kind::EndEdit)
      edits.push_back(c);
  }
  return edits;
}

inline std::string Describe(const std::vector<HandlerCall>& calls)
{
  std::string s;
  for (const HandlerCall& c : calls)
  {
    switch (c.kind)
    {
    case HandlerCall::Kind::BeginEdit:
      s += "begin(" + std::to_string(c.id) + ") ";
      break;
    case HandlerCall::Kind::PerformEdit:
      s += "perform(" + std::to_string(c.id) + "," + std::to_string(c.value) + ") ";
      break;
    case HandlerCall::Kind::EndEdit:
      s += "end(" + std::to_string(c.id) + ") ";
      break;
    case HandlerCall::Kind::CreateContextMenu:
      s += "menu(" + std::to_string(c.id) + ") ";
      break;
    default:
      s += "other ";
      break;
    }
  }
  return s;
}

// A committed image, decoded by cairo (premultiplied ARGB32). Owns the surface.
class SourceImage
{
public:
  explicit SourceImage(const std::string& name)
      : mSurface(cairo_image_surface_create_from_png(
            (std::string(TOVREL_SOURCE_RESOURCES) + "/" + name).c_str()))
  {
  }
  ~SourceImage() { cairo_surface_destroy(mSurface); }
  SourceImage(const SourceImage&) = delete;
  SourceImage& operator=(const SourceImage&) = delete;

  bool Ok() const { return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(mSurface); }
  int Height() const { return cairo_image_surface_get_height(mSurface); }
  cairo_surface_t* Surface() const { return mSurface; }

private:
  cairo_surface_t* mSurface;
};

} // namespace editor_test
