#pragma once

#include <climits>
#include <functional>
#include <memory>

#include "IPlugEditorDelegate.h"
#include "IPlugStructs.h"

namespace iplug
{
namespace igraphics
{

class IGraphics;

// The editor delegate of a plug-in with a graphics editor: creates the graphics context when the
// editor opens and deletes it when it closes, keeps the editor's size and scale between
// openings and in the saved state, hands plug-in-side values to the controls, and offers the
// hooks through which the editor reaches the host. Main thread throughout.
class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  // Creates the graphics context; set by the plug-in. Ownership passes to the delegate.
  std::function<IGraphics*()> mMakeGraphicsFunc;
  // Lays out the controls in a new context; set by the plug-in.
  std::function<void(IGraphics*)> mLayoutFunc;

  // Main thread. A new context from mMakeGraphicsFunc, or null when none is set. The caller
  // owns the result (OpenWindow keeps it).
  IGraphics* CreateGraphics();
  // Main thread. Runs mLayoutFunc with the context, if set.
  void LayoutUI(IGraphics* pGraphics);

  // Main thread. Opens the editor inside the host's parent window: creates the context if there
  // is none, applies the remembered size and scale when all three are non-zero (a scale that
  // is not a number counts as non-zero) and asks the host to resize its view to them, then opens
  // the context's window. Returns the platform's window, or null when there is no context or
  // the window did not open (the context is deleted then; the remembered values stay).
  void* OpenWindow(void* pParent);
  // Main thread. Closes the editor: ends the gestures of a control that holds the mouse, runs
  // OnUIClose, remembers the size and scale, closes the context's window and deletes the
  // context. A call made while closing returns at once; with no context nothing happens and the
  // remembered values stay.
  void CloseWindow();

  // Main thread. The open editor's context, or null.
  IGraphics* GetUI() const { return mGraphics.get(); }

  // Main thread. With an editor open: limits the plain value (or takes the normalised one),
  // normalises it, limits it to 0 to 1 (a value that is not a number becomes 0) and gives it to
  // every control value bound to paramIdx (IControl::SetValueFromDelegate). Then, always,
  // OnParamChangeUI. Tells the host nothing and leaves the parameter alone.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  // Main thread. Every control bound to a parameter takes the parameter's normalised value.
  void OnRestoreState() override;
  // Main thread, once the layout has run: likewise.
  void OnUIOpen() override;

  // Main thread. Appends the editor record: width and height (int32) and draw scale (float32),
  // from the open editor or else the remembered values (0, 0, 0 before any). Always true.
  bool SerializeEditorState(IByteChunk& chunk) const;
  // Main thread. Reads the editor record at startPos; a value that does not lie wholly inside
  // the chunk counts as 0. With an editor open, resizes it when all three are non-zero (a scale
  // that is not a number counts as non-zero); otherwise the three replace the remembered ones.
  // Returns the position after the scale, or -1 when the record was not whole.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  // Main thread. The remembered size and scale (those of the last closing or loaded record).
  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }
  float GetLastScale() const { return mLastScale; }

  // Main thread. The editor size limits of the plug-in's configuration, set by the plug-in
  // base. Until set, sizes are not limited.
  void SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight);
  // Main thread. Limits w and h to the editor size limits.
  void ConstrainEditorResize(int& w, int& h) const;
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }

  // Main thread, host-facing hooks that the plug-in API implements.
  // The editor's window is now viewWidth x viewHeight screen points (editor size times draw
  // scale); with needsPlatformResize the host should be asked to resize its view. Returns
  // whether the host's view has that size now. By default: true (nothing to ask).
  virtual bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize);
  // A right-click on a control bound to paramIdx at (x, y) editor points: pop up the host's
  // context menu for that parameter. Returns whether a menu was shown. By default: false.
  virtual bool PopupHostContextMenuForParam(int paramIdx, float x, float y);

private:
  // Gives every control bound to a parameter that parameter's current value.
  void SendAllParameterValuesToControls();

  std::unique_ptr<IGraphics> mGraphics;
  bool mClosing = false;
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.f;

  int mMinWidth = 0;
  int mMaxWidth = INT_MAX;
  int mMinHeight = 0;
  int mMaxHeight = INT_MAX;
};

} // namespace igraphics
} // namespace iplug
