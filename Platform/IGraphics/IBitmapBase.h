#pragma once

#include "IGraphicsStructs.h"

namespace iplug
{
namespace igraphics
{

class IControl;
class IGraphics;

// What the bitmap controls share: the bitmap, the frame that a value shows, drawing that frame
// centred in the control's rectangle, and reloading the image when the screen's density
// changes. A control deriving from it calls AttachIControl(this) in its constructor.
class IBitmapBase
{
public:
  IBitmapBase(const IBitmap& bitmap, EBlend blend = EBlend::Default)
      : mBitmap(bitmap), mBlend(blend, 1.f)
  {
  }
  virtual ~IBitmapBase() = default;

  // The frame (1 to n) shown for a normalised value: 1 + trunc(0.5 + v x (n - 1)), limited to
  // 1..n; frame 1 for a single frame and for a value that is not a number. Any thread.
  static int FrameForValue(double value, int n);

  // Main thread.
  void AttachIControl(IControl* pControl) { mControl = pControl; }
  const IBitmap& GetBitmap() const { return mBitmap; }
  void SetBitmap(const IBitmap& bitmap) { mBitmap = bitmap; }

  // Main thread, while drawing: the frame for the control's first value. Draws nothing for an
  // empty bitmap.
  void DrawBitmap(IGraphics& g) const;

  // Main thread: loads the image again under the same name, frame count and direction for the
  // context's current density; keeps the bitmap it has when the image is already at that
  // density or cannot be loaded.
  void ReloadBitmap(IGraphics& g);

protected:
  IBitmap mBitmap;
  IBlend mBlend;
  IControl* mControl = nullptr;
};

} // namespace igraphics
} // namespace iplug
