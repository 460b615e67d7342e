#pragma once

// A host context that also offers the host's UI run loop, as Linux hosts do. The test plays the
// run loop: runTimers() fires every registered timer once, on the calling (main) thread.

#include "Harness/HostApplication.h"
#include "IPtr.h"
#include "IRunLoop.h"

#include <algorithm>
#include <vector>

class RunLoopHost : public harness::HostApplication, public Steinberg::Linux::IRunLoop
{
public:
  explicit RunLoopHost(std::u16string name = u"Tovrel Harness")
      : harness::HostApplication(std::move(name))
  {
  }

  // IRunLoop (main thread)
  Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler*,
                                          Steinberg::Linux::FileDescriptor) override
  {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
  {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::Linux::TimerInterval milliseconds) override
  {
    if (!handler)
      return Steinberg::kInvalidArgument;
    timers.push_back({Steinberg::IPtr<Steinberg::Linux::ITimerHandler>(handler), milliseconds});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
  {
    const auto before = timers.size();
    std::erase_if(timers, [handler](const Timer& t) { return t.handler.get() == handler; });
    return timers.size() < before ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }

  // main thread: one turn of the run loop, every timer fired once.
  void runTimers()
  {
    const std::vector<Timer> now = timers; // a handler may unregister while it runs
    for (const Timer& t : now)
      t.handler->onTimer();
  }
  size_t timerCount() const { return timers.size(); }
  Steinberg::Linux::TimerInterval interval(size_t i) const { return timers.at(i).milliseconds; }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (obj && iid && Steinberg::answerInterfaces<Steinberg::Linux::IRunLoop>(this, iid, obj))
      return Steinberg::kResultOk;
    return harness::HostApplication::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(harness::HostApplication)

private:
  struct Timer
  {
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
    Steinberg::Linux::TimerInterval milliseconds;
  };
  std::vector<Timer> timers;
};
