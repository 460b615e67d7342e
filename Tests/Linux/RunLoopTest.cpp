// The harness's host run loop: timers at their intervals on a clock the test moves, descriptor
// handlers when their descriptor is readable, registrations checked and recorded, and handlers
// that change the registrations from their own callbacks.

#include "Harness/RunLoop.h"
#include "IPtr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Linux;
using harness::RunLoop;
using harness::RunLoopCall;
using Kind = RunLoopCall::Kind;

namespace
{

// AsClock captures this, so a FakeClock must stay where it is and outlive the loop that reads it.
// The tests declare it before the loop, and locals are destroyed in reverse order.
struct FakeClock
{
  RunLoop::TimePoint now{std::chrono::seconds(100)};
  RunLoop::Clock AsClock()
  {
    return [this] { return now; };
  }
  void Advance(int ms) { now += std::chrono::milliseconds(ms); }
};

class Timer : public FObject, public ITimerHandler
{
public:
  // The count goes up before then runs, so a callback that looks at fires already sees the current
  // call included.
  void onTimer() override
  {
    fires++;
    if (then)
      then();
  }
  tresult queryInterface(const TUID iid, void** obj) override
  {
    // The null test comes first because answerInterface is given iid to compare; whatever is not
    // answered here is left to FObject.
    if (iid && answerInterface<ITimerHandler>(this, iid, obj))
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  // Both bases declare the reference-counting methods. The macro sends them to FObject's single
  // count, which getRefCount reads in the tests below.
  REFCOUNT_METHODS(FObject)

  int fires = 0;
  std::function<void()> then;
};

class Reader : public FObject, public IEventHandler
{
public:
  // Takes one byte per call, so a pipe holding two bytes is still readable after the first call.
  // LetsCallbacksChangeTheRegistrations depends on that leftover byte.
  void onFDIsSet(FileDescriptor fd) override
  {
    fds.push_back(fd);
    char c = 0;
    if (read(fd, &c, 1) == 1)
      bytes.push_back(c);
    if (then)
      then();
  }
  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (iid && answerInterface<IEventHandler>(this, iid, obj))
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(FObject)

  std::vector<int> fds;
  std::vector<char> bytes;
  std::function<void()> then;
};

// A pipe, closed at the end of the test.
struct Pipe
{
  int fds[2] = {-1, -1};
  // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and cannot be
  // used in a constructor.
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe()
  {
    close(fds[0]);
    close(fds[1]);
  }
  int ReadEnd() const { return fds[0]; }
  void Write(char c) const { EXPECT_EQ(write(fds[1], &c, 1), 1); }
};

// A new FObject starts with a count of one, and adopt takes that one over without adding to it. A
// handler held only by its test therefore has a count of 1, the base for the reference checks
// below.
template <class T>
IPtr<T> Make()
{
  return IPtr<T>::adopt(new T());
}

// The clock moves in 100 steps of 1 ms with one turn after each, so no timer falls behind. The 16
// ms timer is due at 16, 32, 48, 64, 80 and 96, which makes 6 calls; the 150 ms timer is not
// reached.
TEST(RunLoop, FiresEachTimerAtItsInterval)
{
  FakeClock clock;
  auto loop = IPtr<RunLoop>::adopt(new RunLoop(clock.AsClock()));
  struct Case
  {
    TimerInterval interval;
    int firesIn100ms;
  };
  const Case cases[] = {{5, 20}, {16, 6}, {20, 5}, {25, 4}, {100, 1}, {150, 0}};
  std::vector<IPtr<Timer>> timers;
  for (const Case& c : cases)
  {
    timers.push_back(Make<Timer>());
    ASSERT_EQ(loop->registerTimer(timers.back().get(), c.interval), kResultOk);
  }
  EXPECT_EQ(loop->runOnce(0), 0) << "nothing is due at once";
  for (int ms = 0; ms < 100; ++ms)
  {
    clock.Advance(1);
    loop->runOnce(0);
  }
  // timers was filled in the order of cases, so one index serves both.
  for (size_t i = 0; i < timers.size(); ++i)
    EXPECT_EQ(timers[i]->fires, cases[i].firesIn100ms) << "interval " << cases[i].interval;
  EXPECT_EQ(loop->timerInterval(timers[1].get()), 16u);
  // The sum over all the timers: 20 + 6 + 5 + 4 + 1 + 0.
  EXPECT_EQ(loop->timerCallbacks(), 36u);
}

TEST(RunLoop, ATimerThatFellBehindFiresOnceAndKeepsItsIntervalFromThen)
{
  FakeClock clock;
  auto loop = IPtr<RunLoop>::adopt(new RunLoop(clock.AsClock()));
  auto timer = Make<Timer>();
  ASSERT_EQ(loop->registerTimer(timer.get(), 10), kResultOk);
  // Five whole intervals have passed, at 10, 20, 30, 40 and 50, yet a single call is expected.
  clock.Advance(55);
  EXPECT_EQ(loop->runOnce(0), 1);
  EXPECT_EQ(timer->fires, 1);
  // The next call counts from the late one at 55, so it is due at 65. At 64 there must be none,
  // which also rules out a schedule that kept to multiples of 10 and would fire at 60.
  clock.Advance(9);
  loop->runOnce(0);
  EXPECT_EQ(timer->fires, 1);
  clock.Advance(1);
  loop->runOnce(0);
  EXPECT_EQ(timer->fires, 2);
}

TEST(RunLoop, WaitsForTheNextTimerOnTheSteadyClock)
{
  auto loop = IPtr<RunLoop>::adopt(new RunLoop());
  auto timer = Make<Timer>();
  ASSERT_EQ(loop->registerTimer(timer.get(), 20), kResultOk);
  // One turn may wait up to a minute, but no longer than the timer is due.
  while (timer->fires == 0)
    loop->runOnce(60000);
  // The loop above stops after the first turn that fired, so a second call here would mean one
  // turn served the timer twice.
  EXPECT_EQ(timer->fires, 1);
  loop->runFor(std::chrono::milliseconds(100));
  // About five intervals fit into 100 ms. Only a lower bound is checked, since real time may pass
  // unevenly on a busy machine.
  EXPECT_GE(timer->fires, 2);
  EXPECT_TRUE(loop->runUntil([&] { return timer->fires >= 8; }, std::chrono::seconds(60)));
}

TEST(RunLoop, ServesAHandlerWhenItsDescriptorIsReadable)
{
  auto loop = IPtr<RunLoop>::adopt(new RunLoop());
  Pipe a;
  Pipe b;
  auto reader = Make<Reader>();
  auto other = Make<Reader>();
  ASSERT_EQ(loop->registerEventHandler(reader.get(), a.ReadEnd()), kResultOk);
  ASSERT_EQ(loop->registerEventHandler(other.get(), b.ReadEnd()), kResultOk);
  // Both pipes are still empty, and a limit of 0 makes the turn return without waiting.
  EXPECT_EQ(loop->runOnce(0), 0);
  EXPECT_TRUE(reader->fds.empty());

  a.Write('x');
  EXPECT_EQ(loop->runOnce(0), 1);
  EXPECT_EQ(reader->fds, std::vector<int>{a.ReadEnd()});
  EXPECT_EQ(reader->bytes, std::vector<char>{'x'});
  EXPECT_TRUE(other->fds.empty());

  // Readable while the loop waits: the turn ends with the call.
  b.Write('y');
  EXPECT_EQ(loop->runOnce(60000), 1);
  EXPECT_EQ(other->bytes, std::vector<char>{'y'});
  EXPECT_EQ(loop->eventCallbacks(), 2u);
  // Being served does not end a registration: both descriptors are still watched after their
  // calls.
  EXPECT_EQ(loop->watchedDescriptors(), (std::vector<int>{a.ReadEnd(), b.ReadEnd()}));
}

// The rows run in order on one loop and build on each other: "timer twice" is refused because
// "timer" came before it, and "handler away twice" because the row before removed the handler.
// Moving or inserting a row changes the expected results and the indices used after the table.
TEST(RunLoop, ChecksRegistrationsAndRecordsEveryCall)
{
  auto loop = IPtr<RunLoop>::adopt(new RunLoop());
  auto timer = Make<Timer>();
  auto reader = Make<Reader>();
  Pipe p;
  struct Case
  {
    const char* what;
    std::function<tresult()> call;
    // Checked twice, as the value returned to the caller and as the one in the loop's record.
    tresult result;
    Kind kind;
  };
  const Case cases[] = {
      {"timer", [&] { return loop->registerTimer(timer.get(), 16); }, kResultOk,
       Kind::RegisterTimer},
      {"timer twice", [&] { return loop->registerTimer(timer.get(), 16); }, kResultFalse,
       Kind::RegisterTimer},
      {"null timer", [&] { return loop->registerTimer(nullptr, 16); }, kInvalidArgument,
       Kind::RegisterTimer},
      {"zero interval", [&] { return loop->registerTimer(Make<Timer>().get(), 0); },
       kInvalidArgument, Kind::RegisterTimer},
      {"handler", [&] { return loop->registerEventHandler(reader.get(), p.ReadEnd()); }, kResultOk,
       Kind::RegisterEventHandler},
      {"same descriptor twice",
       [&] { return loop->registerEventHandler(reader.get(), p.ReadEnd()); }, kResultFalse,
       Kind::RegisterEventHandler},
      {"negative descriptor", [&] { return loop->registerEventHandler(reader.get(), -1); },
       kInvalidArgument, Kind::RegisterEventHandler},
      {"null handler", [&] { return loop->registerEventHandler(nullptr, p.ReadEnd()); },
       kInvalidArgument, Kind::RegisterEventHandler},
      {"unknown timer", [&] { return loop->unregisterTimer(Make<Timer>().get()); }, kResultFalse,
       Kind::UnregisterTimer},
      {"unknown handler", [&] { return loop->unregisterEventHandler(Make<Reader>().get()); },
       kResultFalse, Kind::UnregisterEventHandler},
      {"timer away", [&] { return loop->unregisterTimer(timer.get()); }, kResultOk,
       Kind::UnregisterTimer},
      {"handler away", [&] { return loop->unregisterEventHandler(reader.get()); }, kResultOk,
       Kind::UnregisterEventHandler},
      {"handler away twice", [&] { return loop->unregisterEventHandler(reader.get()); },
       kResultFalse, Kind::UnregisterEventHandler},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(cases[i].call(), cases[i].result);
    // Refused calls are recorded too, so the record grows by one per row. This is an ASSERT
    // because the lines after it read the last entry as this row's.
    ASSERT_EQ(loop->calls().size(), i + 1);
    EXPECT_EQ(loop->calls().back().kind, cases[i].kind);
    EXPECT_EQ(loop->calls().back().result, cases[i].result);
  }
  // Timer has two bases, so the address of its ITimerHandler part need not be that of the whole
  // object. The cast yields the pointer that registerTimer received.
  EXPECT_EQ(loop->calls()[0].handler, static_cast<ITimerHandler*>(timer.get()));
  EXPECT_EQ(loop->calls()[0].interval, 16u);
  // Entry 4 is the "handler" row, the first accepted descriptor registration.
  EXPECT_EQ(loop->calls()[4].fd, p.ReadEnd());
  EXPECT_EQ(loop->timerCount(), 0u);
  EXPECT_EQ(loop->eventHandlerCount(), 0u);
}

TEST(RunLoop, HoldsAReferenceToEachHandlerWhileRegistered)
{
  auto loop = IPtr<RunLoop>::adopt(new RunLoop());
  auto timer = Make<Timer>();
  auto reader = Make<Reader>();
  Pipe p;
  Pipe q;
  loop->registerTimer(timer.get(), 10);
  loop->registerEventHandler(reader.get(), p.ReadEnd());
  loop->registerEventHandler(reader.get(), q.ReadEnd());
  // One reference is the test's own and one is the loop's.
  EXPECT_EQ(timer->getRefCount(), 2u);
  // The loop holds one reference per registration, not per handler: 1 for the test plus 2 for the
  // pipes.
  EXPECT_EQ(reader->getRefCount(), 3u);
  loop->unregisterTimer(timer.get());
  loop->unregisterEventHandler(reader.get());
  EXPECT_EQ(timer->getRefCount(), 1u);
  EXPECT_EQ(reader->getRefCount(), 1u) << "one unregistration drops every descriptor";
  EXPECT_TRUE(loop->watchedDescriptors().empty());
}

TEST(RunLoop, LetsCallbacksChangeTheRegistrations)
{
  FakeClock clock;
  auto loop = IPtr<RunLoop>::adopt(new RunLoop(clock.AsClock()));
  auto first = Make<Timer>();
  auto second = Make<Timer>();
  auto added = Make<Timer>();
  Pipe p;
  // The callbacks below capture these pointers by reference. A copy of reader inside its own then
  // would add to its count, keep it alive through itself and break the check for a count of 1.
  auto reader = Make<Reader>();
  // Due in the same turn: the first takes the second away and itself, and adds another.
  first->then = [&]
  {
    loop->unregisterTimer(second.get());
    loop->unregisterTimer(first.get());
    loop->registerTimer(added.get(), 10);
  };
  // Both timers are due at 10 ms. The test counts on first being called before second, as they
  // were registered, so that second is removed while its own call is still pending.
  second->then = [&] { ADD_FAILURE() << "called after being unregistered"; };
  // A handler that leaves the loop from its own call.
  reader->then = [&] { loop->unregisterEventHandler(reader.get()); };
  loop->registerTimer(first.get(), 10);
  loop->registerTimer(second.get(), 10);
  loop->registerEventHandler(reader.get(), p.ReadEnd());
  p.Write('a');
  p.Write('b');
  clock.Advance(10);
  // The two calls are first and reader; second was removed and added has only just been
  // registered.
  EXPECT_EQ(loop->runOnce(0), 2);
  EXPECT_EQ(first->fires, 1);
  EXPECT_EQ(second->fires, 0);
  EXPECT_EQ(added->fires, 0) << "not due before its interval";
  EXPECT_EQ(reader->bytes.size(), 1u);
  EXPECT_EQ(reader->getRefCount(), 1u);
  // added was registered at 10 ms with an interval of 10, so it is due exactly now, at 20.
  clock.Advance(10);
  EXPECT_EQ(loop->runOnce(0), 1);
  EXPECT_EQ(added->fires, 1);
  // The byte 'b' is still in the pipe, so a loop that went on watching the descriptor would have
  // called reader again.
  EXPECT_EQ(reader->bytes.size(), 1u) << "no longer watched";
}

} // namespace
