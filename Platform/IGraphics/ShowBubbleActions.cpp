/*
 * Turns a control's rectangle into an anchor point and its parameter into bubble text. The two
 * public functions choose anchor and direction, then share ShowBubble.
 */
#include "ShowBubbleActions.h"

#include "IControl.h"
#include "IGraphics.h"
#include "WDL_String.h"

namespace iplug
{
namespace igraphics
{

namespace
{

const IRECT kMinimumContentBounds(0.f, 0.f, 50.f, 20.f);

void ShowBubble(IControl* pCaller, float x, float y, EDirection dir)
{
  if (!pCaller || !pCaller->GetUI())
    return;
  const IParam* pParam = pCaller->GetParam(0);
  if (!pParam)
    return;
  WDL_String display;
  pParam->GetDisplayWithLabel(display, true);
  // The text belongs to the local string, so its pointer is valid only until this function
  // returns.
  pCaller->GetUI()->ShowBubbleControl(pCaller, x, y, display.Get(), dir, kMinimumContentBounds);
}

} // namespace

void ShowBubbleVerticalActionFuncSTD(IControl* pCaller)
{
  // Checked before ShowBubble's own test because GetRECT is called first.
  if (!pCaller)
    return;
  const IRECT& r = pCaller->GetRECT();
  ShowBubble(pCaller, (r.L + r.R) * 0.5f, r.T, EDirection::Vertical);
}

void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller)
{
  if (!pCaller)
    return;
  const IRECT& r = pCaller->GetRECT();
  ShowBubble(pCaller, r.R, (r.T + r.B) * 0.5f, EDirection::Horizontal);
}

} // namespace igraphics
} // namespace iplug
