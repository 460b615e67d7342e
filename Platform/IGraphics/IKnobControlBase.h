#pragma once

#include "IControl.h"

namespace iplug
{
namespace igraphics
{

// What every knob does with the mouse. A press hides the pointer and holds it in place until the
// release shows it again; each drag movement turns the value by the movement over the knob's
// size along its direction divided by the gearing (ten times finer with Control or Shift),
// limited to 0 to 1; the wheel steps it by 0.01 per unit (0.001 fine); a double-click restores
// the parameter's default. Every such change is an edit (SetDirty with the action flag). Main
// thread.
class IKnobControlBase : public IControl
{
public:
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineFactor = 10.0;
  static constexpr double kWheelStep = 0.01;
  static constexpr double kFineWheelStep = 0.001;

  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter,
                   EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);

  // Main thread, from the context's mouse routing.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // Main thread.
  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  void SetGearing(double gearing) { mGearing = gearing; }

  // Any thread. Control or Shift asks for fine adjustment.
  static bool IsFineControl(const IMouseMod& mod) { return mod.C || mod.S; }

private:
  EDirection mDirection;
  double mGearing;
  // The value the drag has reached; kept apart from the control's value so that a drag stays
  // exact even when something else rounds what is shown.
  double mMouseDragValue = 0.0;
};

} // namespace igraphics
} // namespace iplug
