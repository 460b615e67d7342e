/*
 * Sizes the control to one frame and passes drawing and density changes to the bitmap base.
 */
#include "IBitmapControl.h"

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(IRECT::MakeXYWH(x, y, static_cast<float>(bitmap.FrameWidth()),
                               static_cast<float>(bitmap.FrameHeight())),
               paramIdx),
      IBitmapBase(bitmap, blend)
{
  // Must be set before the first draw: the base takes both value and rectangle from it.
  AttachIControl(this);
}

void IBitmapControl::Draw(IGraphics& g)
{
  DrawBitmap(g);
}

void IBitmapControl::OnRescale()
{
  if (IGraphics* pGraphics = GetUI())
    ReloadBitmap(*pGraphics);
}

} // namespace igraphics
} // namespace iplug
