#pragma once

// The host's UI run loop as a Linux VST3 host offers it through its IPlugFrame: file descriptor
// handlers served when poll() finds their descriptor readable, and repeating timers kept on a
// steady clock. The test or tool that plays host pumps it (runOnce, runFor, runUntil). Every
// registration and unregistration is recorded, so tests can check that a plug-in gave back all
// it took. Handlers may register and unregister (themselves included) from their callbacks.

#include "FObject.h"
#include "IPtr.h"
#include "IRunLoop.h"

#include <chrono>
#include <functional>
#include <vector>

namespace harness
{

struct RunLoopCall
{
  enum class Kind
  {
    RegisterEventHandler,
    UnregisterEventHandler,
    RegisterTimer,
    UnregisterTimer
  };
  Kind kind;
  const void* handler = nullptr;              // the interface pointer passed
  int fd = -1;                                // registerEventHandler
  Steinberg::Linux::TimerInterval interval{}; // registerTimer, milliseconds
  Steinberg::tresult result = Steinberg::kResultOk;
};

class RunLoop : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  // main thread. Timers run on clock (the steady clock when empty); a test that passes a clock
  // of its own moves it and pumps with runOnce(0).
  explicit RunLoop(Clock clock = {});
  ~RunLoop() override;

  // IRunLoop (main thread). A handler may watch several descriptors, each once; a timer
  // handler is registered once, with an interval of at least 1 ms. The loop holds a reference
  // to each registered handler until it is unregistered.
  Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                          Steinberg::Linux::FileDescriptor fd) override;
  // main thread: drops every descriptor of the handler.
  Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  // main thread. One turn: waits for a readable descriptor at most maxWaitMs and no longer than
  // the next timer is due, serves the readable descriptors, then fires every timer that is due
  // (each once; a timer that fell behind is rescheduled from now rather than fired in a burst).
  // Returns the number of callbacks made.
  int runOnce(int maxWaitMs = 0);
  // main thread. Turns until the clock has advanced by duration.
  void runFor(std::chrono::milliseconds duration);
  // main thread. Turns until done() holds (checked before each turn) or the clock has advanced
  // by timeout; returns done().
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // main thread. What is registered now.
  size_t eventHandlerCount() const { return eventHandlers.size(); }
  size_t timerCount() const { return timers.size(); }
  bool hasEventHandler(const Steinberg::Linux::IEventHandler* handler) const;
  bool hasTimer(const Steinberg::Linux::ITimerHandler* handler) const;
  // The interval of a registered timer, 0 when it is not registered.
  Steinberg::Linux::TimerInterval
  timerInterval(const Steinberg::Linux::ITimerHandler* handler) const;
  // The descriptors being watched, in registration order.
  std::vector<int> watchedDescriptors() const;

  // main thread. Every call of the IRunLoop methods so far, in order.
  const std::vector<RunLoopCall>& calls() const { return recorded; }
  // main thread. Callbacks made so far.
  size_t timerCallbacks() const { return timerFires; }
  size_t eventCallbacks() const { return eventFires; }

  // any thread
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  struct EventEntry
  {
    Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
    int fd;
  };
  struct TimerEntry
  {
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
    std::chrono::milliseconds interval;
    TimePoint due;
  };

  Steinberg::tresult record(RunLoopCall call);
  int serveDescriptors(int waitMs);
  int fireDueTimers();
  bool stillWatching(const Steinberg::Linux::IEventHandler* handler, int fd) const;

  Clock clock;
  std::vector<EventEntry> eventHandlers;
  std::vector<TimerEntry> timers;
  std::vector<RunLoopCall> recorded;
  size_t timerFires = 0;
  size_t eventFires = 0;
};

// any thread: for a host object that offers its run loop through queryInterface (a frame, a host
// context). When iid is IRunLoop and loop is not null, *obj gets loop with a reference added and
// the answer is true.
bool answerRunLoop(RunLoop* loop, const Steinberg::TUID iid, void** obj);

} // namespace harness
