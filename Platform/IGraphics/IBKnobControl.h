#pragma once

#include "IBitmapBase.h"
#include "IKnobControlBase.h"

namespace iplug
{
namespace igraphics
{

// A knob drawn from a strip of frames: the frame for its value, centred in its rectangle, which
// is one frame of the bitmap with its top-left corner at (x, y). An empty bitmap gives a knob of
// size zero that draws nothing. Mouse behaviour: IKnobControlBase. Main thread.
class IBKnobControl : public IKnobControlBase, public IBitmapBase
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                EDirection direction = EDirection::Vertical,
                double gearing = IKnobControlBase::kDefaultGearing);

  // Main thread, while the context draws.
  void Draw(IGraphics& g) override;
  // Main thread (framework hook): reloads the image for a new screen density.
  void OnRescale() override;
};

} // namespace igraphics
} // namespace iplug
