/*
 * Presents an IParam to the host as a VST3 parameter. The constructor copies the descriptive data
 * once, whereas each conversion asks the IParam again and changes no stored value.
 */
#include "IPlugVST3Parameter.h"

#include "UString.h"
#include "WDL_String.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

IPlugVST3Parameter::IPlugVST3Parameter(IParam* pParam, ParamID paramIdx, UnitID unitID)
    : mIPlugParam(pParam)
{
  info.id = paramIdx;
  UString(info.title, 128).fromAscii(pParam->GetName());
  UString(info.shortTitle, 128).fromAscii("");
  UString(info.units, 128).fromAscii(pParam->GetDisplayLabel());
  info.stepCount = pParam->GetStepCount();
  info.defaultNormalizedValue = pParam->GetDefault(true);
  info.unitId = unitID;
  info.flags = ParameterInfo::kNoFlags;
  if (pParam->GetCanAutomate())
    info.flags |= ParameterInfo::kCanAutomate;
  if (pParam->Type() == IParam::kTypeEnum)
    info.flags |= ParameterInfo::kIsList;
  precision = pParam->GetDisplayPrecision();
  // The host's copy starts at the parameter's current value, which may differ from the default set
  // above.
  valueNormalized = pParam->GetNormalized();
}

ParamValue IPlugVST3Parameter::toPlain(ParamValue normalized) const
{
  return mIPlugParam->FromNormalized(normalized);
}

ParamValue IPlugVST3Parameter::toNormalized(ParamValue plain) const
{
  return mIPlugParam->ToNormalized(plain);
}

void IPlugVST3Parameter::toString(ParamValue normalized, String128 string) const
{
  WDL_String display;
  mIPlugParam->GetDisplay(normalized, true, display);
  UString(string, 128).fromAscii(display.Get());
}

bool IPlugVST3Parameter::fromString(const TChar* string, ParamValue& normalized) const
{
  if (!string)
    return false;
  char text[128];
  // UString takes a non-const pointer, hence the cast; toAscii only reads the host's text.
  UString(const_cast<TChar*>(string), 128).toAscii(text, sizeof(text));
  double plain = 0.0;
  // The result is written only after a successful parse, so text that is refused leaves the
  // caller's value as it was.
  if (!mIPlugParam->StringToValue(text, plain))
    return false;
  normalized = mIPlugParam->ToNormalized(plain);
  return true;
}

} // namespace iplug
