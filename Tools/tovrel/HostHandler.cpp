/*
 * Adds two things to the base handler's recording, a latency flag and a list of menus, each of
 * which is emptied when it is taken.
 */
#include "HostHandler.h"

#include <utility>

namespace tovrel
{

HostHandler::HostHandler() : ComponentHandler(true) {}

Steinberg::tresult HostHandler::restartComponent(Steinberg::int32 flags)
{
  // Flags is a bit mask, so other bits may be set too. Several latency restarts before the next
  // take count as one.
  if (flags & Steinberg::Vst::kLatencyChanged)
    latencyChanged = true;
  return ComponentHandler::restartComponent(flags);
}

Steinberg::Vst::IContextMenu* HostHandler::createContextMenu(Steinberg::IPlugView* plugView,
                                                             const Steinberg::Vst::ParamID* paramID)
{
  Steinberg::Vst::IContextMenu* menu = ComponentHandler::createContextMenu(plugView, paramID);
  // A request that yields no menu adds nothing to the list.
  if (menu)
    menus.emplace_back(lastContextMenu());
  return menu;
}

std::vector<Steinberg::IPtr<harness::ContextMenu>> HostHandler::takeMenus()
{
  return std::exchange(menus, {});
}

} // namespace tovrel
