#pragma once

#include "StringListParameter.h"

namespace iplug
{

// The host's own bypass switch of an effect: "Bypass", the list "off" / "on", automatable and
// flagged as the bypass so that the host's bypass button drives it.
class IPlugVST3BypassParameter : public Steinberg::Vst::StringListParameter
{
public:
  // The identifier, outside the range of the plug-in's own parameters.
  static constexpr Steinberg::Vst::ParamID kBypassParamID = 65536;

  // Main thread.
  IPlugVST3BypassParameter();
};

} // namespace iplug
