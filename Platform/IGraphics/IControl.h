#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "IGraphicsStructs.h"
#include "IPlugParameter.h"

namespace iplug
{
namespace igraphics
{

class IControl;
class IGraphics;
class IGEditorDelegate;

// Run after every edit the user makes on a control, with that control.
using IActionFunction = std::function<void(IControl*)>;

// Run on every redraw tick while installed, with the control; for fades and other motion.
using IAnimationFunction = std::function<void(IControl*)>;

// The base of everything drawn in the editor. A control has a drawing rectangle and a mouse
// target rectangle in editor points, and one or more values (normalised 0 to 1), each of which
// may be bound to a parameter of the delegate. The graphics context owns its controls, draws
// them when they are marked dirty and routes the mouse to them. Main thread throughout.
class IControl
{
public:
  // A value: the parameter it is bound to (kNoParameter for none) and its normalised value.
  struct ParamTuple
  {
    int idx = kNoParameter;
    double value = 0.0;
  };

  // One value, bound to paramIdx.
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter,
                    IActionFunction actionFunc = nullptr);
  // One value per entry of params.
  IControl(const IRECT& bounds, std::initializer_list<int> params,
           IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Main thread. Mouse hooks in editor points; the context calls them for the control it routes
  // the event to. The defaults do nothing, except a double-click, which restores the default
  // values, and mouse-over and mouse-out, which keep the mouse-over flag and mark a change.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();

  // Main thread. Draws the control; the context has clipped drawing to the control's
  // rectangle and to the areas being redrawn.
  virtual void Draw(IGraphics& g) = 0;

  // Main thread, framework hooks run by IGraphics::AttachControl (and the other attach calls)
  // in this order: OnInit, OnResize, OnRescale, then OnAttached once the control is in place.
  // OnResize also runs on every resize of the editor, OnRescale on every change of the screen
  // scale (for reloading images at the new density).
  virtual void OnInit() {}
  virtual void OnResize() {}
  virtual void OnRescale() {}
  virtual void OnAttached() {}

  // Main thread. Whether (x, y) hits the control; by default the target rectangle holds it.
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

  // Main thread. Values and the parameters they are bound to.
  int NVals() const { return static_cast<int>(mVals.size()); }
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The parameter bound to value valIdx, or null when it is bound to none.
  const IParam* GetParam(int valIdx = 0) const;
  double GetValue(int valIdx = 0) const;
  // Sets the value without marking a change or telling anybody.
  void SetValue(double value, int valIdx = 0);

  // Main thread. A value from the plug-in side (host automation, a loaded state, the meter):
  // ignored while the mouse holds the control; otherwise, when it differs, set and marked for
  // redrawing without running the action.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);

  // Main thread. A value the user entered: when it differs, set and reported as an edit
  // (SetDirty with the action flag).
  virtual void SetValueFromUserInput(double value, int valIdx = 0);

  // Main thread. Sets value valIdx (kNoValIdx: every value) to its parameter's default and
  // reports it as an edit.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);

  // Main thread. Marks the control for redrawing. With triggerAction (an edit by the user):
  // first limits the values valIdx (kNoValIdx: all) to 0 to 1; after marking, sends each bound
  // value to the delegate (SendParameterValueFromUI), moves the other controls bound to the same
  // parameter to it (IGraphics::UpdatePeers), and then runs the action callable.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  bool IsDirty() const { return mDirty; }
  void SetClean() { mDirty = false; }

  // Main thread. The action callable, run by SetDirty(true).
  void SetActionFunction(IActionFunction actionFunc) { mActionFunc = std::move(actionFunc); }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }

  // Main thread. The animation callable, run by the context on each redraw tick while set.
  void SetAnimation(IAnimationFunction func) { mAnimationFunc = std::move(func); }
  const IAnimationFunction& GetAnimationFunction() const { return mAnimationFunc; }
  void Animate();

  // Main thread. Rectangles in editor points. Changing the drawing rectangle of an attached
  // control also has the area it leaves redrawn.
  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds);
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& bounds) { mTargetRECT = bounds; }
  void SetTargetAndDrawRECTs(const IRECT& bounds)
  {
    SetRECT(bounds);
    mTargetRECT = bounds;
  }

  // Main thread. A hidden control is neither drawn nor reached by the mouse; a disabled one
  // and one that ignores the mouse are drawn but not reached by it.
  void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  void SetDisabled(bool disabled);
  bool IsDisabled() const { return mDisabled; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  // Main thread. When set, the context handles a double-click on the control as a further
  // press (with its gesture) instead of calling OnMouseDblClick.
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }

  // Main thread. Tag and group given at attachment.
  int GetTag() const { return mTag; }
  void SetTag(int tag) { mTag = tag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  void SetGroup(const char* group) { mGroup = group ? group : ""; }

  // Main thread. The delegate and context, set when the control is attached.
  IGEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetDelegate(IGEditorDelegate& dlg) { mDelegate = &dlg; }
  IGraphics* GetUI() const { return mGraphics; }
  void SetGraphics(IGraphics* pGraphics) { mGraphics = pGraphics; }

protected:
  // Runs f for value valIdx, or for every value when valIdx is kNoValIdx.
  template <class F>
  void ForValIdx(int valIdx, F f)
  {
    if (valIdx == kNoValIdx)
    {
      for (int v = 0; v < NVals(); v++)
        f(v);
    }
    else if (valIdx >= 0 && valIdx < NVals())
    {
      f(valIdx);
    }
  }

  IRECT mRECT;
  IRECT mTargetRECT;
  std::vector<ParamTuple> mVals;

private:
  IGEditorDelegate* mDelegate = nullptr;
  IGraphics* mGraphics = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  bool mDblAsSingleClick = false;
  IActionFunction mActionFunc;
  IAnimationFunction mAnimationFunc;
};

} // namespace igraphics
} // namespace iplug
