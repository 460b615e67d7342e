#pragma once

// A guard for the real-time rules. The test binary that links RealtimeGuard.cpp replaces the C++
// allocation operators and is linked with -Wl,--wrap for the C allocator and the mutex and
// read-write lock functions, so that every such call from our code passes through it. While the
// guard is armed on a thread, each call on that thread is recorded as a violation. Recording
// allocates nothing and takes no lock.

#include <cstdint>
#include <string>

namespace reliability::guard
{

enum class Kind
{
  Allocation,
  Free,
  Lock
};

// Arms or disarms the guard on the calling thread only.
void arm();
void disarm();

// Any thread: the violations since the last clear, and the kind and caller of the first one.
long count();
void clear();
// The first violation as text ("allocation by <symbol>"), or empty; resolves the caller's
// symbol, so it may allocate: call it with the guard disarmed.
std::string firstViolation();

// While alive, the guard is armed on the calling thread.
class Armed
{
public:
  Armed() { arm(); }
  ~Armed() { disarm(); }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};

} // namespace reliability::guard
