#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "IGraphics.h"
#include "ShowBubbleActions.h"
#include "Tovrel.h"
#include "TovrelEditor.h"

using namespace iplug::igraphics;

namespace
{

enum class Kind
{
  Knob,
  Switch,
  Display
};

// One bitmap control of the panel: its image with the number of frames, its top-left corner in
// panel points and its parameter. Every knob and the oversampling switch show the value bubble.
struct ControlEntry
{
  Kind kind;
  const char* image;
  int frames;
  float x;
  float y;
  int param;
  bool bubble;
};

// In list order: the meter face (a second "Bypass" switch) first, so that the needle drawn last
// lies over it and takes the presses where the two overlap.
constexpr ControlEntry kControls[] = {
    {Kind::Switch, "VU.png", 2, 65.f, 45.f, ParamIndex::Bypass, false},
    {Kind::Knob, "KNOB.png", 61, 58.f, 400.f, ParamIndex::Threshold, true},
    {Kind::Knob, "KNOB.png", 61, 58.f, 238.f, ParamIndex::Attack, true},
    {Kind::Knob, "KNOB.png", 61, 252.f, 238.f, ParamIndex::Release, true},
    {Kind::Knob, "KNOB.png", 61, 252.f, 400.f, ParamIndex::Ratio, true},
    {Kind::Knob, "KNOB.png", 61, 58.f, 560.f, ParamIndex::Mix, true},
    {Kind::Knob, "KNOB.png", 61, 252.f, 560.f, ParamIndex::Output, true},
    {Kind::Switch, "SW.png", 2, 178.f, 697.f, ParamIndex::Bypass, false},
    {Kind::Switch, "SW.png", 2, 178.f, 522.f, ParamIndex::ExternalSidechain, false},
    {Kind::Switch, "OVER.png", 2, 102.f, 205.f, ParamIndex::Oversampling, true},
    {Kind::Display, "NEEDLE.png", 61, 94.f, 75.f, ParamIndex::Meter, false},
};

constexpr float kResizerSize = 20.f;
constexpr double kKnobGearing = 4.0;

IControl* MakeControl(const ControlEntry& entry, const IBitmap& bitmap)
{
  switch (entry.kind)
  {
  case Kind::Knob:
    return new IBKnobControl(entry.x, entry.y, bitmap, entry.param, EDirection::Vertical,
                             kKnobGearing);
  case Kind::Switch:
    return new IBSwitchControl(entry.x, entry.y, bitmap, entry.param);
  case Kind::Display:
    break;
  }
  return new IBitmapControl(entry.x, entry.y, bitmap, entry.param, EBlend::Default);
}

} // namespace

void EditorLayoutCallback(IGraphics* pGraphics)
{
  pGraphics->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK,
                                 COLOR_BLACK, kResizerSize);
  pGraphics->AttachBackground("BG.png");
  pGraphics->mMouseOverEvents = true;
  pGraphics->mMultiTouch = pGraphics->PlatformSupportsMultiTouch();
  pGraphics->AttachBubbleControl(DEFAULT_TEXT);
  // Without the font the bubble falls back to a sans-serif face, so the result is not needed.
  pGraphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  for (const ControlEntry& entry : kControls)
  {
    const IBitmap bitmap = pGraphics->LoadBitmap(entry.image, entry.frames, false, 0);
    IControl* pControl = pGraphics->AttachControl(MakeControl(entry, bitmap), kNoTag, "");
    if (entry.bubble)
      pControl->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
  }
}
