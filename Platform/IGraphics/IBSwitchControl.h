#pragma once

#include "IBitmapBase.h"
#include "IControl.h"

namespace iplug
{
namespace igraphics
{

// A switch drawn from a strip of frames, one per state: the frame for its value, in a rectangle
// that is one frame of the bitmap with its top-left corner at (x, y). Each press steps the value
// by 1 / (N - 1) for N frames and wraps to 0 past 1, so two frames toggle 0 and 1. A double-click
// counts as a further press (so it toggles twice). An empty bitmap gives a switch of size zero
// that draws nothing. Main thread.
class IBSwitchControl : public IControl, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  // Main thread, from the context's mouse routing.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

  // Main thread, while the context draws.
  void Draw(IGraphics& g) override;
  // Main thread (framework hook): reloads the image for a new screen density.
  void OnRescale() override;

  // Main thread. The number of states: the bitmap's frames, at least two.
  int NStates() const;
};

} // namespace igraphics
} // namespace iplug
