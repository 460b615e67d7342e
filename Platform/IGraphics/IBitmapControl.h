#pragma once

#include "IBitmapBase.h"
#include "IControl.h"

namespace iplug
{
namespace igraphics
{

// A bitmap that shows the frame for its value: the background (one frame, no parameter) and the
// meter needle. Its rectangle is one frame of the bitmap with its top-left corner at (x, y); an
// empty bitmap gives a control of size zero that draws nothing. It has no drag or wheel action;
// a double-click restores the parameter's default (IControl's default). Main thread.
class IBitmapControl : public IControl, public IBitmapBase
{
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 EBlend blend = EBlend::Default);

  // Main thread, while the context draws.
  void Draw(IGraphics& g) override;
  // Main thread (framework hook): reloads the image for a new screen density.
  void OnRescale() override;
};

} // namespace igraphics
} // namespace iplug
