/*
 * Serves file descriptors and timers on the calling thread, as a Linux host's event loop does for
 * plug-in views. The register and unregister calls edit two lists and log each request with its
 * result. A turn in runOnce waits in poll no longer than the nearest timer allows, calls the ready
 * descriptor handlers, then fires the timers that are due. runFor and runUntil repeat such turns
 * up to a deadline. Callbacks may change the registrations, so both serving methods walk a copy
 * and check each entry again before calling it.
 */
#include "Harness/RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <climits>

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace harness
{

namespace
{

// Whole milliseconds from now until then, rounded up so that a wait never ends early.
int millisecondsUntil(RunLoop::TimePoint now, RunLoop::TimePoint then)
{
  if (then <= now)
    return 0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(then - now).count();
  // 1.2 ms is 1,200,000 ns; adding 999,999 and dividing gives 2, while exactly 1 ms stays 1.
  const long long ms = (ns + 999'999) / 1'000'000;
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

} // namespace

bool answerRunLoop(RunLoop* loop, const TUID iid, void** obj)
{
  if (!loop || !iid || !obj || !iidEqual(iid, IRunLoop::iid))
    return false;
  // Converted to IRunLoop first, since the interface may sit at another address than the RunLoop
  // itself. The caller owns the added reference.
  IRunLoop* answer = loop;
  answer->addRef();
  *obj = answer;
  return true;
}

RunLoop::RunLoop(Clock c) : clock(std::move(c))
{
  // A caller's clock decides when timers are due and when runs end; poll still waits in real time.
  if (!clock)
    clock = [] { return std::chrono::steady_clock::now(); };
}

RunLoop::~RunLoop() = default;

tresult RunLoop::record(RunLoopCall call)
{
  // Refused calls are logged as well, with the result they got.
  recorded.push_back(call);
  return call.result;
}

tresult RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
  RunLoopCall call{RunLoopCall::Kind::RegisterEventHandler, handler, fd};
  if (!handler || fd < 0)
    call.result = kInvalidArgument;
  else if (stillWatching(handler, fd))
    call.result = kResultFalse;
  else
    eventHandlers.push_back({IPtr<IEventHandler>(handler), fd});
  return record(call);
}

tresult RunLoop::unregisterEventHandler(IEventHandler* handler)
{
  RunLoopCall call{RunLoopCall::Kind::UnregisterEventHandler, handler};
  const size_t before = eventHandlers.size();
  // Removes the handler from all the descriptors it watches. Null matches nothing, as registration
  // refuses it.
  std::erase_if(eventHandlers, [&](const EventEntry& e) { return e.handler.get() == handler; });
  if (!handler)
    call.result = kInvalidArgument;
  else if (eventHandlers.size() == before)
    call.result = kResultFalse;
  return record(call);
}

tresult RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
  RunLoopCall call{RunLoopCall::Kind::RegisterTimer, handler, -1, milliseconds};
  // Zero is refused because timerInterval uses 0 for "no timer", and the upper limit keeps the
  // interval within an int.
  if (!handler || milliseconds == 0 || milliseconds > static_cast<TimerInterval>(INT_MAX))
    call.result = kInvalidArgument;
  else if (hasTimer(handler))
    call.result = kResultFalse;
  else
  {
    const std::chrono::milliseconds interval(static_cast<long long>(milliseconds));
    timers.push_back({IPtr<ITimerHandler>(handler), interval, clock() + interval});
  }
  return record(call);
}

tresult RunLoop::unregisterTimer(ITimerHandler* handler)
{
  RunLoopCall call{RunLoopCall::Kind::UnregisterTimer, handler};
  const size_t before = timers.size();
  std::erase_if(timers, [&](const TimerEntry& t) { return t.handler.get() == handler; });
  if (!handler)
    call.result = kInvalidArgument;
  else if (timers.size() == before)
    call.result = kResultFalse;
  return record(call);
}

bool RunLoop::stillWatching(const IEventHandler* handler, int fd) const
{
  return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                     [&](const EventEntry& e) { return e.handler.get() == handler && e.fd == fd; });
}

bool RunLoop::hasEventHandler(const IEventHandler* handler) const
{
  return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                     [&](const EventEntry& e) { return e.handler.get() == handler; });
}

bool RunLoop::hasTimer(const ITimerHandler* handler) const
{
  return timerInterval(handler) != 0;
}

TimerInterval RunLoop::timerInterval(const ITimerHandler* handler) const
{
  for (const TimerEntry& t : timers)
  {
    if (t.handler.get() == handler)
      return static_cast<TimerInterval>(t.interval.count());
  }
  return 0;
}

std::vector<int> RunLoop::watchedDescriptors() const
{
  std::vector<int> fds;
  for (const EventEntry& e : eventHandlers)
    fds.push_back(e.fd);
  return fds;
}

int RunLoop::serveDescriptors(int waitMs)
{
  // A copy, since a handler may change the registrations while it runs; each entry is checked
  // again before its call and kept alive by the copy's reference.
  const std::vector<EventEntry> watched = eventHandlers;
  std::vector<pollfd> fds;
  for (const EventEntry& e : watched)
    fds.push_back({e.fd, POLLIN, 0});
  // With no descriptors this is a plain sleep of waitMs, which is how timers are waited for. A
  // timeout and an error, such as an interrupting signal, both count as nothing served.
  int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), waitMs);
  if (ready <= 0)
    return 0;
  int served = 0;
  for (size_t i = 0; i < fds.size(); ++i)
  {
    // poll reports hang-up, error and invalid descriptor without being asked; the handler is
    // called for these too.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
      continue;
    if (!stillWatching(watched[i].handler.get(), watched[i].fd))
      continue;
    watched[i].handler->onFDIsSet(watched[i].fd);
    ++served;
    ++eventFires;
  }
  return served;
}

int RunLoop::fireDueTimers()
{
  const TimePoint now = clock();
  std::vector<IPtr<ITimerHandler>> due;
  for (TimerEntry& t : timers)
  {
    if (t.due > now)
      continue;
    due.push_back(t.handler);
    // Advancing from the due time keeps a steady beat: a 10 ms timer due at 100 and served at 103
    // is next due at 110. Served at 125, 110 is already past, so it moves to 135 and the missed
    // ticks are dropped instead of fired in a burst.
    t.due += t.interval;
    if (t.due <= now)
      t.due = now + t.interval;
  }
  int fired = 0;
  for (const auto& handler : due)
  {
    // An earlier callback of this turn may have unregistered it.
    if (!hasTimer(handler.get()))
      continue;
    handler->onTimer();
    ++fired;
    ++timerFires;
  }
  return fired;
}

int RunLoop::runOnce(int maxWaitMs)
{
  int waitMs = std::max(0, maxWaitMs);
  const TimePoint now = clock();
  // An overdue timer gives 0, so poll just checks the descriptors and returns.
  for (const TimerEntry& t : timers)
    waitMs = std::min(waitMs, millisecondsUntil(now, t.due));
  const int served = serveDescriptors(waitMs);
  // fireDueTimers reads the clock again, so timers that came due during the wait fire in this
  // turn.
  return served + fireDueTimers();
}

void RunLoop::runFor(std::chrono::milliseconds duration)
{
  const TimePoint deadline = clock() + duration;
  for (TimePoint now = clock(); now < deadline; now = clock())
    runOnce(std::max(1, millisecondsUntil(now, deadline)));
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
  const TimePoint deadline = clock() + timeout;
  for (TimePoint now = clock(); now < deadline; now = clock())
  {
    if (done())
      return true;
    // Short turns, so that a condition met by a callback is seen soon.
    runOnce(std::clamp(millisecondsUntil(now, deadline), 1, 5));
  }
  // A last look after the deadline catches a condition met in the final turn, and gives a zero
  // timeout one check.
  return done();
}

tresult RunLoop::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterface<IRunLoop>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace harness
