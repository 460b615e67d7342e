#pragma once

#include "WDL_Mutex.h"

// Holds a WDL_Mutex for the lifetime of the scope. A null mutex makes it a no-op.
class WDL_MutexLock
{
public:
  // Any thread but the audio thread.
  explicit WDL_MutexLock(WDL_Mutex* mutex) : mMutex(mutex)
  {
    if (mMutex)
      mMutex->Enter();
  }
  ~WDL_MutexLock()
  {
    if (mMutex)
      mMutex->Leave();
  }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
