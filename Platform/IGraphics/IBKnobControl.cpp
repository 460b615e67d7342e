/*
 * Sizes the knob to one frame of its strip and hands drawing and rescaling to the shared bitmap
 * code.
 */
#include "IBKnobControl.h"

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IKnobControlBase(IRECT::MakeXYWH(x, y, static_cast<float>(bitmap.FrameWidth()),
                                       static_cast<float>(bitmap.FrameHeight())),
                       paramIdx, direction, gearing),
      IBitmapBase(bitmap)
{
  // DrawBitmap reads the value and rectangle through this pointer and draws nothing while it is
  // null.
  AttachIControl(this);
}

void IBKnobControl::Draw(IGraphics& g)
{
  DrawBitmap(g);
}

void IBKnobControl::OnRescale()
{
  if (IGraphics* pGraphics = GetUI())
    ReloadBitmap(*pGraphics);
}

} // namespace igraphics
} // namespace iplug
