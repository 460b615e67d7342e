/*
 * Builds the host's bypass switch as a two-entry list; the order of the entries makes off 0 and on
 * 1.
 */
#include "IPlugVST3BypassParameter.h"

using namespace Steinberg::Vst;

namespace iplug
{

IPlugVST3BypassParameter::IPlugVST3BypassParameter()
    : StringListParameter(u"Bypass", kBypassParamID, nullptr,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsList |
                              ParameterInfo::kIsBypass)
{
  appendString(u"off");
  appendString(u"on");
}

} // namespace iplug
