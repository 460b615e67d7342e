#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "IPlugConstants.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{

// What the host passes to the plug-in's constructor. Nothing for VST3 on Linux.
struct InstanceInfo
{
};

// A growable block of bytes holding values in native byte order, used for saved state.
// Reads are bounds-checked: Get(..., pos) returns the next position, or -1 when pos is negative
// or the value does not lie wholly inside the chunk; -1 fed back in fails again, so a chain of
// reads reports the first failure at its end. Main thread (it allocates).
class IByteChunk
{
public:
  IByteChunk() = default;

  // Appends the bytes of *pVal; returns the new size.
  template <class T>
  int Put(const T* pVal)
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values go into a chunk");
    return PutBytes(pVal, static_cast<int>(sizeof(T)));
  }

  // Reads a T at startPos into *pDst; returns startPos + sizeof(T), or -1 (then *pDst is
  // untouched).
  template <class T>
  int Get(T* pDst, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values come out of a chunk");
    return GetBytes(pDst, static_cast<int>(sizeof(T)), startPos);
  }

  // Appends nBytes from pSrc (nothing for a null source or nBytes <= 0); returns the new size.
  int PutBytes(const void* pSrc, int nBytes);

  // Copies nBytes from startPos into pDst; returns startPos + nBytes, or -1 as for Get.
  int GetBytes(void* pDst, int nBytes, int startPos) const;

  // Appends the whole of another chunk; returns the new size.
  int PutChunk(const IByteChunk* pRHS);

  void Clear() { mBytes.Resize(0); }
  int Size() const { return mBytes.GetSize(); }

  // Grows with zero bytes or cuts; a negative size counts as 0. Returns the new size.
  int Resize(int newSize);

  uint8_t* GetData() { return mBytes.Get(); }
  const uint8_t* GetData() const { return mBytes.Get(); }

private:
  WDL_TypedBuf<uint8_t> mBytes;
};

// One bus of a channel I/O configuration.
struct IBusInfo
{
  ERoute mDirection = kInput;
  int mNChans = 0; // kWildcardChannels for a bus written as "*"
};

// One entry of the channel layout list: the input buses and the output buses, in bus order.
class IOConfig
{
public:
  // Main thread.
  void AddBusInfo(ERoute direction, int nChans)
  {
    mBuses[direction].push_back({direction, nChans});
  }

  // Any thread. Null when the bus does not exist.
  const IBusInfo* GetBusInfo(ERoute direction, int busIdx) const
  {
    const auto& buses = mBuses[direction];
    return busIdx >= 0 && busIdx < static_cast<int>(buses.size())
               ? &buses[static_cast<size_t>(busIdx)]
               : nullptr;
  }

  // Any thread. 0 when the bus does not exist.
  int NChansOnBusSAFE(ERoute direction, int busIdx) const
  {
    const IBusInfo* bus = GetBusInfo(direction, busIdx);
    return bus ? bus->mNChans : 0;
  }

  // Any thread.
  int NBuses(ERoute direction) const { return static_cast<int>(mBuses[direction].size()); }

  // Any thread. Sum of the channel counts; a wildcard bus adds nothing.
  int GetTotalNChannels(ERoute direction) const
  {
    int total = 0;
    for (const IBusInfo& bus : mBuses[direction])
      if (bus.mNChans > 0)
        total += bus.mNChans;
    return total;
  }

  // Any thread.
  bool ContainsWildcard(ERoute direction) const
  {
    for (const IBusInfo& bus : mBuses[direction])
      if (bus.mNChans == kWildcardChannels)
        return true;
    return false;
  }

private:
  std::vector<IBusInfo> mBuses[2];
};

// One channel slot of the processor (IPlugProcessor owns them; audio thread, or main thread
// while no block runs). mData is where the slot's channel starts: the attached host channel
// (64-bit) or the slot's own buffer, which stands in for a missing channel and reads as silence
// on the input side. In 32-bit processing the own buffer holds the converted samples and
// mHostFloat the host's channel.
struct IChannelData
{
  bool mConnected = false;
  double* mData = nullptr;
  double* mHostData = nullptr; // host channel attached for this block (64-bit)
  float* mHostFloat = nullptr; // host channel attached for this block (32-bit)
  bool mScratchDirty = false;  // own buffer may hold samples and must be cleared before use
  WDL_TypedBuf<double> mScratchBuf;
  WDL_String mLabel;
};

} // namespace iplug
