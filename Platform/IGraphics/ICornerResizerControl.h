#pragma once

#include "IControl.h"

namespace iplug
{
namespace igraphics
{

// The resize handle in the bottom-right corner of the panel: a right triangle, size points on
// screen (size / draw scale points of the panel), drawn in its normal colour, or in its mouse-over
// colour while the pointer is over it, or in its drag colour during a drag. Over it the pointer
// takes the diagonal resize shape; leaving gives back the shape it had.
//
// A drag resizes the editor as the context's resizer mode says. Scale: the draw scale becomes
// the smaller of pointer x / press x and pointer y / press y (the pointer in screen points from
// the view's top-left corner, the press in panel points), within the context's scale limits, and
// the panel keeps its size. Size: the panel's bottom-right corner follows the pointer at the
// draw scale it has. The release reloads every control's image for the screen's density and
// redraws everything; a double-click goes back to the panel size the handle was made with, at
// scale 1. The context keeps the handle apart from its control list. Main thread.
class ICornerResizerControl : public IControl
{
public:
  // graphicsBounds: the panel's bounds when the handle is made, where a double-click returns.
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);

  // Main thread, while the context draws.
  void Draw(IGraphics& g) override;

  // Main thread, from the context's mouse routing.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  // Main thread (framework hooks): the handle keeps its size on screen, so it is placed anew
  // whenever the editor's size or scale changes.
  void OnResize() override;
  void OnRescale() override;

  // Main thread.
  bool IsDragging() const { return mDragging; }
  float GetSize() const { return mSize; }
  // The colour the handle is drawn in now.
  const IColor& GetCurrentColor() const;

private:
  void PlaceInCorner();

  IRECT mInitialGraphicsBounds;
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mDragging = false;
  float mPressX = 0.f;
  float mPressY = 0.f;
  ECursor mPreviousCursor = ECursor::ARROW;
};

} // namespace igraphics
} // namespace iplug
