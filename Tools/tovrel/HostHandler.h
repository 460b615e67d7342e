#pragma once

// The component handler that the tool gives the plug-in: it records like the harness's and
// raises a flag when the plug-in says its latency changed, which the processing loop checks
// after each block. The plug-in may call it from the thread that runs process.

#include "Harness/ComponentHandler.h"

#include <atomic>

namespace tovrel
{

class HostHandler : public harness::ComponentHandler
{
public:
  Steinberg::tresult restartComponent(Steinberg::int32 flags) override;

  // any thread: true once after each restart with the latency-changed flag.
  bool takeLatencyChange() { return latencyChanged.exchange(false); }

private:
  std::atomic<bool> latencyChanged{false};
};

} // namespace tovrel
