#pragma once

#include <pthread.h>

// A recursive mutex: the thread that holds it may enter it again. Statically initialised, so
// a mutex with static storage is usable before any constructor of the program has run.
class WDL_Mutex
{
public:
  WDL_Mutex() = default;
  ~WDL_Mutex() { pthread_mutex_destroy(&mMutex); }
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  // Any thread but the audio thread (it blocks).
  void Enter() { pthread_mutex_lock(&mMutex); }
  // Any thread; must be the thread that entered.
  void Leave() { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};
