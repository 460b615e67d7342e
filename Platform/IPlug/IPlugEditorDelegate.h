#pragma once

#include "IPlugConstants.h"
#include "IPlugParameter.h"
#include "WDL_PtrList.h"

namespace iplug
{

// The part of a plug-in that an editor talks to: it owns the parameters and receives the
// change hooks. The graphics layer's delegate and the API base derive from it.
class IEditorDelegate
{
public:
  // Main thread. Creates nParams parameters at the framework's defaults.
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Any thread. Null when paramIdx is out of range.
  IParam* GetParam(int paramIdx) { return mParams.Get(paramIdx); }
  const IParam* GetParam(int paramIdx) const { return mParams.Get(paramIdx); }

  // Any thread.
  int NParams() const { return mParams.GetSize(); }

  // Main thread or audio thread: a parameter's value has changed. Passes the index on to
  // OnParamChange(int) and drops the source and the sample offset.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);

  // Main thread or audio thread: the plug-in's reaction to a new value. Empty by default.
  virtual void OnParamChange(int paramIdx);

  // Main thread: the editor-side reaction to a new value. Empty by default.
  virtual void OnParamChangeUI(int paramIdx, EParamSource source = kUnknown);

  // Main thread. For every parameter in index order: OnParamChange(i, source), then
  // OnParamChangeUI(i, source).
  void OnParamReset(EParamSource source);

  // Main thread. The plug-in hands a value to the editor (not to the host, not to the
  // parameter). The base only calls OnParamChangeUI; the graphics delegate reaches its controls.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // Main thread: the state has been loaded; refresh what shows it. Empty by default.
  virtual void OnRestoreState();

  // Main thread: the editor has opened / is closing. Empty by default.
  virtual void OnUIOpen();
  virtual void OnUIClose();

  // Main thread: an editor gesture on a parameter begins, sends a normalised value, ends.
  // The API base tells the host; empty here.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx);
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx);

protected:
  WDL_PtrList<IParam> mParams;
};

} // namespace iplug
