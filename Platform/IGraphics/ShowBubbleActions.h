#pragma once

namespace iplug
{
namespace igraphics
{

class IControl;

// Actions for controls that edit a parameter: show the value bubble with the parameter's
// current value and label ("100 ms", "Oversampling On") next to the edited control, at least
// 50 x 20 points of content. Vertical: anchored at the middle of the control's top edge (the
// bubble goes above it, or below when there is no room). Horizontal: anchored at the middle of
// its right edge (the bubble goes right of it, or left near the editor's right edge). A control
// whose first value is bound to no parameter shows nothing. Main thread.
void ShowBubbleVerticalActionFuncSTD(IControl* pCaller);
void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller);

} // namespace igraphics
} // namespace iplug
