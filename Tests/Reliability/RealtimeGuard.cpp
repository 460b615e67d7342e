/*
 * Counts allocator and lock calls made on threads that have armed themselves, and remembers the
 * kind and return address of the first. Two sets of entry points feed the tally, the
 * linker-wrapped C functions and the replaced C++ operators; they report to note() before they
 * forward to the real function, so a recorded call still does its work. The armed flag belongs to
 * one thread while the tally is shared by the process, so one thread can run armed and another
 * read the result after joining it. A measurement runs clear(), arm(), the code under test,
 * disarm(), then count().
 */
#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The real functions behind -Wl,--wrap=NAME: every reference to NAME in the linked objects goes
// to __wrap_NAME, and __real_NAME reaches the library's NAME (glibc's, or a sanitizer's).
extern "C"
{
  void* __real_malloc(size_t size);
  void* __real_calloc(size_t n, size_t size);
  void* __real_realloc(void* p, size_t size);
  void __real_free(void* p);
  void* __real_aligned_alloc(size_t alignment, size_t size);
  int __real_posix_memalign(void** out, size_t alignment, size_t size);
  int __real_pthread_mutex_lock(pthread_mutex_t* m);
  int __real_pthread_mutex_trylock(pthread_mutex_t* m);
  int __real_pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t);
  int __real_pthread_mutex_unlock(pthread_mutex_t* m);
  int __real_pthread_rwlock_rdlock(pthread_rwlock_t* l);
  int __real_pthread_rwlock_wrlock(pthread_rwlock_t* l);
  int __real_pthread_rwlock_unlock(pthread_rwlock_t* l);
}

namespace reliability::guard
{
namespace
{

// A plain flag, not a depth: after two arm() calls a single disarm() switches recording off.
thread_local bool tArmed = false;
std::atomic<long> gCount{0};
// -1 means that nothing has been recorded since the last clear(); other values index kNames.
std::atomic<int> gFirstKind{-1};
std::atomic<void*> gFirstCaller{nullptr};

inline void note(Kind kind, void* caller)
{
  if (!tArmed)
    return;
  // fetch_add returns the old value, so just the one call that moves the count from 0 to 1 stores
  // its kind and caller, even when several armed threads race here.
  if (gCount.fetch_add(1, std::memory_order_relaxed) == 0)
  {
    gFirstKind.store(static_cast<int>(kind), std::memory_order_relaxed);
    gFirstCaller.store(caller, std::memory_order_relaxed);
  }
}

} // namespace

void arm()
{
  tArmed = true;
}

void disarm()
{
  tArmed = false;
}

long count()
{
  return gCount.load(std::memory_order_relaxed);
}

void clear()
{
  // Resets the shared tally for all threads but leaves each thread's armed flag as it is.
  gCount.store(0);
  gFirstKind.store(-1);
  gFirstCaller.store(nullptr);
}

std::string firstViolation()
{
  const int kind = gFirstKind.load();
  if (kind < 0)
    return {};
  // Indexed by the value of Kind, so the order must follow the enum.
  static const char* const kNames[] = {"allocation", "free", "lock"};
  std::string text = kNames[kind];
  Dl_info info{};
  void* caller = gFirstCaller.load();
  text += " called from ";
  // dladdr may find the module yet no symbol for the address, hence the second test on dli_sname.
  text += dladdr(caller, &info) && info.dli_sname ? info.dli_sname : "an unknown function";
  return text;
}

} // namespace reliability::guard

using reliability::guard::Kind;
using reliability::guard::note;

// A macro because the builtin must expand inside the entry point itself; in a helper function it
// would give an address in the entry point, not in the code that called it.
#define CALLER __builtin_return_address(0)

extern "C"
{
  void* __wrap_malloc(size_t size)
  {
    note(Kind::Allocation, CALLER);
    return __real_malloc(size);
  }
  void* __wrap_calloc(size_t n, size_t size)
  {
    note(Kind::Allocation, CALLER);
    return __real_calloc(n, size);
  }
  void* __wrap_realloc(void* p, size_t size)
  {
    note(Kind::Allocation, CALLER);
    return __real_realloc(p, size);
  }
  // Counts free(nullptr) too, unlike release() below.
  void __wrap_free(void* p)
  {
    note(Kind::Free, CALLER);
    __real_free(p);
  }
  void* __wrap_aligned_alloc(size_t alignment, size_t size)
  {
    note(Kind::Allocation, CALLER);
    return __real_aligned_alloc(alignment, size);
  }
  int __wrap_posix_memalign(void** out, size_t alignment, size_t size)
  {
    note(Kind::Allocation, CALLER);
    return __real_posix_memalign(out, alignment, size);
  }
  int __wrap_pthread_mutex_lock(pthread_mutex_t* m)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_mutex_lock(m);
  }
  // Recorded before the attempt, so a trylock that fails counts as well.
  int __wrap_pthread_mutex_trylock(pthread_mutex_t* m)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_mutex_trylock(m);
  }
  int __wrap_pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_mutex_timedlock(m, t);
  }
  // Unlocking is also of kind Lock: one lock and unlock pair adds 2 to the count.
  int __wrap_pthread_mutex_unlock(pthread_mutex_t* m)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_mutex_unlock(m);
  }
  int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t* l)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_rwlock_rdlock(l);
  }
  int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t* l)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_rwlock_wrlock(l);
  }
  int __wrap_pthread_rwlock_unlock(pthread_rwlock_t* l)
  {
    note(Kind::Lock, CALLER);
    return __real_pthread_rwlock_unlock(l);
  }
}

// The C++ allocation operators, replaced for the whole program (the library's versions would
// reach malloc from inside libstdc++, past the wrapping).
namespace
{

// Takes the caller as an argument so that the report names the code that used new. Going to
// __real_malloc keeps one new from being counted twice.
void* allocate(size_t size, void* caller)
{
  note(Kind::Allocation, caller);
  // malloc(0) may return null, which would look like a failure here; new must return a non-null
  // pointer even for size 0.
  void* p = __real_malloc(size ? size : 1);
  if (!p)
    throw std::bad_alloc();
  return p;
}

void* allocateAligned(size_t size, std::align_val_t alignment, void* caller)
{
  note(Kind::Allocation, caller);
  void* p = nullptr;
  // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a request
  // for 4 is raised to 8.
  const size_t a = static_cast<size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                                  : static_cast<size_t>(alignment);
  if (__real_posix_memalign(&p, a, size ? size : 1) != 0)
    throw std::bad_alloc();
  return p;
}

// Serves every delete form below, as memory from both malloc and posix_memalign goes back through
// free. Deleting null is not recorded.
void release(void* p, void* caller)
{
  if (!p)
    return;
  note(Kind::Free, caller);
  __real_free(p);
}

} // namespace

void* operator new(size_t size)
{
  return allocate(size, CALLER);
}
void* operator new[](size_t size)
{
  return allocate(size, CALLER);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  // Does not use allocate(), which throws; this form reports failure by returning null.
  note(Kind::Allocation, CALLER);
  return __real_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  note(Kind::Allocation, CALLER);
  return __real_malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment)
{
  return allocateAligned(size, alignment, CALLER);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
  return allocateAligned(size, alignment, CALLER);
}
void operator delete(void* p) noexcept
{
  release(p, CALLER);
}
void operator delete[](void* p) noexcept
{
  release(p, CALLER);
}
void operator delete(void* p, size_t) noexcept
{
  release(p, CALLER);
}
void operator delete[](void* p, size_t) noexcept
{
  release(p, CALLER);
}
void operator delete(void* p, std::align_val_t) noexcept
{
  release(p, CALLER);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
  release(p, CALLER);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
  release(p, CALLER);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
  release(p, CALLER);
}
