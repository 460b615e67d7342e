#pragma once

#include <functional>

#include "FObject.h"
#include "IPtr.h"
#include "IRunLoop.h"

namespace iplug
{

// A repeating timer on the host's run loop (Linux VST3 hosts serve plug-in timers there, on
// their UI thread). The host may keep its reference after Stop, so the callback is dropped at
// Stop and a late tick does nothing. Main thread.
class IPlugVST3Timer : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
{
public:
  // Main thread. Registers with runLoop every intervalMs; IsRunning tells whether the host
  // took it.
  IPlugVST3Timer(Steinberg::Linux::IRunLoop* runLoop, int intervalMs, std::function<void()> func);
  ~IPlugVST3Timer() override;

  // Main thread. Unregisters; the callback never runs again.
  void Stop();
  bool IsRunning() const { return mRunning; }
  Steinberg::Linux::IRunLoop* GetRunLoop() const { return mRunLoop.get(); }

  // ITimerHandler, main thread (the host's run loop).
  void onTimer() override;

  // Any thread.
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
  std::function<void()> mFunc;
  bool mRunning = false;
};

} // namespace iplug
