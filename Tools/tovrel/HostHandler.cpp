#include "HostHandler.h"

namespace tovrel
{

Steinberg::tresult HostHandler::restartComponent(Steinberg::int32 flags)
{
  if (flags & Steinberg::Vst::kLatencyChanged)
    latencyChanged = true;
  return ComponentHandler::restartComponent(flags);
}

} // namespace tovrel
