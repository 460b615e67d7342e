/*
 * Maps a control's value to a frame, draws it, and swaps the bitmap when the screen density
 * changes.
 */
#include "IBitmapBase.h"

#include <algorithm>
#include <cmath>

#include "IControl.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

int IBitmapBase::FrameForValue(double value, int n)
{
  if (n <= 1 || std::isnan(value))
    return 1;
  // With n = 5, a value of 0.7 gives 0.5 + 2.8 = 3.3, cut to 3, so frame 4.
  const double frame = 1.0 + std::trunc(0.5 + value * static_cast<double>(n - 1));
  // Limited while still a double, since converting an out-of-range double to int is undefined.
  return static_cast<int>(std::clamp(frame, 1.0, static_cast<double>(n)));
}

void IBitmapBase::DrawBitmap(IGraphics& g) const
{
  if (!mControl || !mBitmap.IsValid())
    return;
  const int frame = FrameForValue(mControl->GetValue(0), mBitmap.N());
  g.DrawBitmap(mBitmap, mControl->GetRECT(), frame, &mBlend);
}

void IBitmapBase::ReloadBitmap(IGraphics& g)
{
  if (!mBitmap.IsValid())
    return;
  // Rounded up, so a screen scale of 1.25 asks for density 2.
  const int targetScale = std::max(1, static_cast<int>(std::ceil(g.GetScreenScale())));
  if (mBitmap.GetScale() == targetScale)
    return;
  IBitmap reloaded = g.LoadBitmap(mBitmap.GetResourceName(), mBitmap.N(),
                                  mBitmap.GetFramesAreHorizontal(), targetScale);
  if (reloaded.IsValid())
    mBitmap = reloaded;
}

} // namespace igraphics
} // namespace iplug
