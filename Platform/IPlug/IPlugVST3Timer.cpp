/*
 * Runs a callback repeatedly from the host's Linux run loop: construction registers the object,
 * and ticks reach onTimer until Stop or destruction unregisters it.
 */
#include "IPlugVST3Timer.h"

using namespace Steinberg;

namespace iplug
{

IPlugVST3Timer::IPlugVST3Timer(Linux::IRunLoop* runLoop, int intervalMs, std::function<void()> func)
    : mRunLoop(runLoop), mFunc(std::move(func))
{
  // Without a run loop, or when the host refuses, mRunning stays false and Stop has nothing to
  // unregister.
  if (mRunLoop)
    mRunning =
        mRunLoop->registerTimer(this, static_cast<Linux::TimerInterval>(intervalMs)) == kResultOk;
}

IPlugVST3Timer::~IPlugVST3Timer()
{
  Stop();
}

void IPlugVST3Timer::Stop()
{
  if (mRunning)
  {
    // Cleared so that a second Stop, such as the destructor's, does not unregister again.
    mRunning = false;
    mRunLoop->unregisterTimer(this);
  }
  mFunc = nullptr;
}

void IPlugVST3Timer::onTimer()
{
  // The callback may stop this timer; it stays alive until the call returns.
  IPtr<IPlugVST3Timer> keepAlive(this);
  if (mFunc)
    mFunc();
}

tresult IPlugVST3Timer::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterface<Linux::ITimerHandler>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace iplug
