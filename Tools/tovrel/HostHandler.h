#pragma once

// The component handler that the tool gives the plug-in: it records like the harness's and
// raises a flag when the plug-in says its latency changed, which the processing loop checks
// after each block. It offers context menus (IComponentHandler3) as a host does and keeps each
// menu it hands out until taken, so that the editor's report can say what it showed. The
// plug-in may call it from the thread that runs process.

#include "Harness/ComponentHandler.h"
#include "IPtr.h"

#include <atomic>
#include <vector>

namespace tovrel
{

class HostHandler : public harness::ComponentHandler
{
public:
  HostHandler();

  Steinberg::tresult restartComponent(Steinberg::int32 flags) override;
  // main thread
  Steinberg::Vst::IContextMenu* createContextMenu(Steinberg::IPlugView* plugView,
                                                  const Steinberg::Vst::ParamID* paramID) override;

  // any thread: true once after each restart with the latency-changed flag.
  bool takeLatencyChange() { return latencyChanged.exchange(false); }
  // main thread: the menus handed out since the last call, in the order of their requests.
  std::vector<Steinberg::IPtr<harness::ContextMenu>> takeMenus();

private:
  std::atomic<bool> latencyChanged{false};
  std::vector<Steinberg::IPtr<harness::ContextMenu>> menus;
};

} // namespace tovrel
