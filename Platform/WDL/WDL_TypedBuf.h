#pragma once

#include <vector>

// A heap array of T whose size changes only through Resize (main thread: it may allocate).
// Get() and the elements may be used on any thread while nobody resizes.
template <class T>
class WDL_TypedBuf
{
public:
  // Main thread. New elements are value-initialised (zero for numbers). Returns Get().
  T* Resize(int size)
  {
    mBuf.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return Get();
  }

  // Any thread. Null while the size is 0.
  T* Get() { return mBuf.empty() ? nullptr : mBuf.data(); }
  const T* Get() const { return mBuf.empty() ? nullptr : mBuf.data(); }

  // Any thread.
  int GetSize() const { return static_cast<int>(mBuf.size()); }

private:
  std::vector<T> mBuf;
};
