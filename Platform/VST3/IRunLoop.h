#pragma once

// The host's UI run loop on Linux, which the editor asks its IPlugFrame for. The editor
// starts no event thread of its own: its timers and its X11 connection are served here.

#include "FUnknown.h"

namespace Steinberg::Linux
{

using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown
{
public:
  // main thread: the descriptor has data to read.
  virtual void onFDIsSet(FileDescriptor fd) = 0;

  static constexpr TUID iid = INLINE_UID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

class ITimerHandler : public FUnknown
{
public:
  // main thread
  virtual void onTimer() = 0;

  static constexpr TUID iid = INLINE_UID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

class IRunLoop : public FUnknown
{
public:
  // main thread (all methods); the handlers are called back on the main thread.
  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

  static constexpr TUID iid = INLINE_UID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

} // namespace Steinberg::Linux
