/*
 * Registers the parameter objects the host sees and keeps them in step with the plug-in's own
 * parameters. A parameter's index doubles as its host identifier, so both directions find the
 * object by index: UpdateParams copies plug-in values out, and SetParamNormalized carries a host
 * write in. The bypass has no IParam behind it and is reached through the pointer that Initialize
 * stores.
 */
#include "IPlugVST3ControllerBase.h"

#include <algorithm>
#include <cmath>

#include "IPlugAPIBase.h"
#include "IPlugVST3Parameter.h"
#include "UString.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

void IPlugVST3ControllerBase::Initialize(IPlugAPIBase& plug, SingleComponentEffect& effect,
                                         ParameterContainer& parameters)
{
  UnitInfo root{};
  root.id = kRootUnitId;
  root.parentUnitId = kNoParentUnitId;
  UString(root.name, 128).fromAscii("Root");
  root.programListId = kNoProgramListId;
  effect.addUnit(root);

  mBypassParameter = nullptr;
  if (!plug.IsInstrument())
    mBypassParameter = static_cast<IPlugVST3BypassParameter*>(
        parameters.addParameter(new IPlugVST3BypassParameter()));

  for (int i = 0; i < plug.NParams(); ++i)
    parameters.addParameter(
        new IPlugVST3Parameter(plug.GetParam(i), static_cast<ParamID>(i), kRootUnitId));
}

void IPlugVST3ControllerBase::UpdateParams(IPlugAPIBase& plug, ParameterContainer& parameters,
                                           bool updateBypass, double hostBypassValue)
{
  for (int i = 0; i < plug.NParams(); ++i)
  {
    if (Parameter* p = parameters.getParameter(static_cast<ParamID>(i)))
      p->setNormalized(plug.GetParam(i)->GetNormalized());
  }
  if (updateBypass && mBypassParameter)
    mBypassParameter->setNormalized(std::clamp(hostBypassValue, 0.0, 1.0));
}

bool IPlugVST3ControllerBase::SetParamNormalized(IPlugAPIBase& plug, ParameterContainer& parameters,
                                                 ParamID id, ParamValue value)
{
  Parameter* p = parameters.getParameter(id);
  if (!p || std::isnan(value))
    return false;
  p->setNormalized(value);
  // The bypass identifier lies outside the plug-in's range, so a write to it changes its parameter
  // object and nothing else.
  if (id < static_cast<ParamID>(plug.NParams()))
  {
    const int paramIdx = static_cast<int>(id);
    IParam* pParam = plug.GetParam(paramIdx);
    pParam->SetNormalized(value);
    // The value is read back from the parameter, so the editor gets it after the parameter's own
    // step and range.
    plug.SendParameterValueFromDelegate(paramIdx, pParam->GetNormalized(), true);
  }
  return true;
}

} // namespace iplug
