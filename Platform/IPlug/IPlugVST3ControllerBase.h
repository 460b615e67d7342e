#pragma once

#include "IPlugVST3BypassParameter.h"
#include "SingleComponentEffect.h"

namespace iplug
{

class IPlugAPIBase;

// The VST3 edit-controller half of the framework: the host's parameter objects and the root
// unit, and the host's writes to them.
class IPlugVST3ControllerBase
{
public:
  // Main thread, at initialise. Adds the host's bypass parameter (effects only), then one
  // IPlugVST3Parameter per parameter index, all in the root unit "Root", which has no parent
  // and no program list.
  void Initialize(IPlugAPIBase& plug, Steinberg::Vst::SingleComponentEffect& effect,
                  Steinberg::Vst::ParameterContainer& parameters);

  // Main thread, at terminate: the effect has dropped the parameter objects.
  void Terminate() { mBypassParameter = nullptr; }

  // Main thread, after a state load. Every parameter object takes its parameter's normalised
  // value; with updateBypass the host's bypass takes hostBypassValue, clamped to 0..1.
  void UpdateParams(IPlugAPIBase& plug, Steinberg::Vst::ParameterContainer& parameters,
                    bool updateBypass, double hostBypassValue);

  // Main thread: the host writes a value through the controller. The parameter object, the
  // parameter and the editor take it; the plug-in's reaction does not run (it follows when the
  // value arrives with a block). False for an unknown identifier or a NaN.
  bool SetParamNormalized(IPlugAPIBase& plug, Steinberg::Vst::ParameterContainer& parameters,
                          Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

  // Main thread. Null before initialise and for instruments.
  IPlugVST3BypassParameter* GetBypassParameter() const { return mBypassParameter; }

private:
  IPlugVST3BypassParameter* mBypassParameter = nullptr;
};

} // namespace iplug
