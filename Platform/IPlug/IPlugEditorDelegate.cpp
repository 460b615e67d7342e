/*
 * Owns the parameters and supplies default change hooks. The longer OnParamChange feeds the
 * shorter one, so overriding it without calling the base cuts off the index-only hook.
 */
#include "IPlugEditorDelegate.h"

namespace iplug
{

IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i)
    mParams.Add(new IParam());
}

IEditorDelegate::~IEditorDelegate()
{
  // Passing true deletes the parameters created with new in the constructor, not just the list's
  // pointers.
  mParams.Empty(true);
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource, int)
{
  OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamChange(int) {}

void IEditorDelegate::OnParamChangeUI(int, EParamSource) {}

void IEditorDelegate::OnParamReset(EParamSource source)
{
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, source);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double, bool)
{
  // The value is dropped here: an override that reads GetParam sees the stored value, not the one
  // sent.
  OnParamChangeUI(paramIdx, kDelegate);
}

void IEditorDelegate::OnRestoreState() {}

void IEditorDelegate::OnUIOpen() {}

void IEditorDelegate::OnUIClose() {}

void IEditorDelegate::BeginInformHostOfParamChangeFromUI(int) {}

void IEditorDelegate::SendParameterValueFromUI(int, double) {}

void IEditorDelegate::EndInformHostOfParamChangeFromUI(int) {}

} // namespace iplug
