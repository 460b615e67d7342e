/*
 * Carries editor edits to the host and to the parameters, with empty hooks for a format to
 * override. One gesture runs Begin, any number of SendParameterValueFromUI calls, then End.
 */
#include "IPlugAPIBase.h"

#include "IPlugUtilities.h"

namespace iplug
{

IPlugAPIBase::IPlugAPIBase(const Config& config) : IPluginBase(config) {}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SetHost(const char* host, int version)
{
  // The test is for kHostUninit, so a stored kHostUnknown blocks later calls too.
  if (mHost != kHostUninit)
    return;
  mHost = LookUpHost(host);
  mHostVersion = version;
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* pParam = GetParam(paramIdx);
  if (!pParam)
    return;
  pParam->SetNormalized(normalizedValue);
  // The value is stored first, so an override reads the new one through GetParam.
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // The host receives the editor's value as sent, before SetNormalized can snap it.
  InformHostOfParamChange(paramIdx, normalizedValue);
  SetParameterValue(paramIdx, normalizedValue);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::OnIdle() {}

void IPlugAPIBase::OnTimer()
{
  OnIdle();
}

void IPlugAPIBase::BeginInformHostOfParamChange(int) {}

void IPlugAPIBase::InformHostOfParamChange(int, double) {}

void IPlugAPIBase::EndInformHostOfParamChange(int) {}

} // namespace iplug
