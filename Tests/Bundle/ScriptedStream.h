#pragma once

// A host's state stream that plays a script: it hands out at most a set number of bytes per read,
// can answer chosen reads with an error status (with or without bytes, as WaveLab does), takes
// at most a set number of bytes in all when written to (a full disk), can answer a chosen write
// with an error, and records every read, write and seek the plug-in makes. Otherwise it answers
// as a file would: a read that finds fewer bytes than asked delivers those with kResultOk, a
// read at the end delivers none with kResultFalse, and a seek to a negative position is refused.

#include "FObject.h"
#include "IBStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace bundle
{

class ScriptedStream : public Steinberg::FObject, public Steinberg::IBStream
{
public:
  explicit ScriptedStream(std::vector<Steinberg::uint8> content) : bytes(std::move(content)) {}

  struct Read
  {
    Steinberg::int64 at;
    Steinberg::int32 asked;
    Steinberg::int32 delivered;
  };

  // main thread
  Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes,
                          Steinberg::int32* numBytesRead) override
  {
    const int number = static_cast<int>(reads.size()) + 1;
    const bool failing = number == failingRead || everyReadFails;
    const Steinberg::int64 available =
        std::max<Steinberg::int64>(0, static_cast<Steinberg::int64>(bytes.size()) - position);
    Steinberg::int64 count = std::clamp<Steinberg::int64>(numBytes, 0, available);
    if (maxPerRead > 0)
      count = std::min<Steinberg::int64>(count, maxPerRead);
    if (number == failingRead)
      count = std::min<Steinberg::int64>(count, bytesOfFailingRead);
    if (count > 0)
      std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
    reads.push_back({position, numBytes, static_cast<Steinberg::int32>(count)});
    position += count;
    if (numBytesRead)
      *numBytesRead = static_cast<Steinberg::int32>(count);
    if (failing)
      return Steinberg::kInternalError;
    return count == 0 && numBytes > 0 ? Steinberg::kResultFalse : Steinberg::kResultOk;
  }
  Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes,
                           Steinberg::int32* numBytesWritten) override
  {
    const int number = static_cast<int>(writes.size()) + 1;
    Steinberg::int64 count = std::max<Steinberg::int32>(numBytes, 0);
    if (capacity >= 0)
      count = std::clamp<Steinberg::int64>(capacity - position, 0, count);
    if (count > 0)
    {
      if (bytes.size() < static_cast<size_t>(position + count))
        bytes.resize(static_cast<size_t>(position + count));
      std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
    }
    writes.push_back({position, numBytes, static_cast<Steinberg::int32>(count)});
    position += count;
    if (numBytesWritten && reportsWritten)
      *numBytesWritten = static_cast<Steinberg::int32>(count);
    if (number == failingWrite)
      return Steinberg::kInternalError;
    return count < numBytes ? shortWriteStatus : Steinberg::kResultOk;
  }
  Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode,
                          Steinberg::int64* result) override
  {
    seeks.push_back(pos);
    if (mode != kIBSeekSet || pos < 0)
      return Steinberg::kInvalidArgument;
    position = pos;
    if (result)
      *result = pos;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult tell(Steinberg::int64* pos) override
  {
    if (!pos)
      return Steinberg::kInvalidArgument;
    *pos = position;
    return Steinberg::kResultOk;
  }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (obj && iid && Steinberg::answerInterface<Steinberg::IBStream>(this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  // The stream's bytes now.
  const std::vector<Steinberg::uint8>& content() const { return bytes; }

  // The script, set before the plug-in reads.
  Steinberg::int32 maxPerRead = 0;         // when > 0, no read delivers more
  int failingRead = 0;                     // this read (counted from 1) answers kInternalError...
  Steinberg::int32 bytesOfFailingRead = 0; // ...delivering at most this many bytes
  bool everyReadFails = false;             // every read answers kInternalError with its bytes
  Steinberg::int64 capacity = -1;          // when >= 0, the bytes the stream can hold
  Steinberg::tresult shortWriteStatus = Steinberg::kResultOk; // a write that did not fit answers
  int failingWrite = 0;       // this write (counted from 1) answers kInternalError, bytes taken
  bool reportsWritten = true; // the count taken goes to the caller's numBytesWritten

  // What the plug-in did.
  std::vector<Read> reads;
  std::vector<Read> writes; // at, given, taken
  std::vector<Steinberg::int64> seeks;

private:
  std::vector<Steinberg::uint8> bytes;
  Steinberg::int64 position = 0;
};

} // namespace bundle
