#pragma once

#include <vector>

// A heap block of bytes; the untyped sibling of WDL_TypedBuf.
class WDL_HeapBuf
{
public:
  // Main thread. New bytes are zero. Returns Get().
  void* Resize(int bytes)
  {
    mBuf.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return Get();
  }

  // Any thread. Null while the size is 0.
  void* Get() { return mBuf.empty() ? nullptr : mBuf.data(); }
  const void* Get() const { return mBuf.empty() ? nullptr : mBuf.data(); }

  // Any thread: size in bytes.
  int GetSize() const { return static_cast<int>(mBuf.size()); }

private:
  std::vector<unsigned char> mBuf;
};
