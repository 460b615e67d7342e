#pragma once

// A growable stream in memory, for saved state passed between host and plug-in.

#include "FObject.h"
#include "IBStream.h"

#include <vector>

namespace Steinberg
{

// Reads deliver what is there: a read that finds fewer bytes than asked delivers those with
// kResultOk, a read at or past the end delivers none and answers kResultFalse. Writes grow
// the stream, filling a gap left by a seek past the end with zeros. Positions are never
// negative.
class MemoryStream : public FObject, public IBStream, public ISizeableStream
{
public:
  MemoryStream() = default;
  // A stream that starts with a copy of the size bytes at data, positioned at 0.
  MemoryStream(const void* data, int64 size);

  // IBStream (thread of the caller)
  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult seek(int64 pos, int32 mode, int64* result) override;
  tresult tell(int64* pos) override;
  // ISizeableStream (thread of the caller): the position stays where it is.
  tresult getStreamSize(int64& size) override;
  tresult setStreamSize(int64 size) override;

  // any thread
  tresult queryInterface(const TUID iid, void** obj) override;
  REFCOUNT_METHODS(FObject)

  const std::vector<uint8>& bytes() const { return data; }
  int64 getPosition() const { return position; }

private:
  std::vector<uint8> data;
  int64 position = 0;
};

} // namespace Steinberg
