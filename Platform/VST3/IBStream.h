#pragma once

// Byte streams through which host and plug-in exchange saved state.

#include "FUnknown.h"

namespace Steinberg
{

class IBStream : public FUnknown
{
public:
  enum IStreamSeekMode
  {
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2
  };

  // thread of the caller (the main thread for state): reads up to numBytes; *numBytesRead,
  // when given, gets the count delivered.
  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  // thread of the caller: writes numBytes; *numBytesWritten, when given, gets the count taken.
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  // thread of the caller: moves the position; *result, when given, gets the new position.
  virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
  // thread of the caller
  virtual tresult tell(int64* pos) = 0;

  static constexpr TUID iid = INLINE_UID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

class ISizeableStream : public FUnknown
{
public:
  // thread of the caller
  virtual tresult getStreamSize(int64& size) = 0;
  // thread of the caller
  virtual tresult setStreamSize(int64 size) = 0;

  static constexpr TUID iid = INLINE_UID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

} // namespace Steinberg
