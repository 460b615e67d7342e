/*
 * Keeps a byte stream in memory, with one position shared by reading, writing and seeking. The
 * position may lie beyond the end: reads there deliver nothing, and a write first fills the gap
 * with zeros. Changing the stream size leaves the position where it was.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Steinberg
{

MemoryStream::MemoryStream(const void* bytes, int64 size)
{
  if (bytes && size > 0)
  {
    const auto* first = static_cast<const uint8*>(bytes);
    data.assign(first, first + size);
  }
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  if (numBytesRead)
    *numBytesRead = 0;
  if (!buffer || numBytes < 0)
    return kInvalidArgument;
  const auto size = static_cast<int64>(data.size());
  const int64 available = position < size ? size - position : 0;
  const auto count = static_cast<int32>(std::min<int64>(numBytes, available));
  if (count > 0)
    std::memcpy(buffer, data.data() + position, static_cast<size_t>(count));
  position += count;
  if (numBytesRead)
    *numBytesRead = count;
  // With 10 bytes and position 8, a request for 4 delivers 2 and succeeds; the next delivers 0 and
  // returns kResultFalse. A request for 0 bytes succeeds even at the end.
  return (count == 0 && numBytes > 0) ? kResultFalse : kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  if (numBytesWritten)
    *numBytesWritten = 0;
  if (!buffer || numBytes < 0)
    return kInvalidArgument;
  if (position > std::numeric_limits<int64>::max() - numBytes)
    return kInvalidArgument;
  const int64 end = position + numBytes;
  try
  {
    // Growing comes before the copy and the move of position, so a failed allocation leaves both
    // as they were. Writing 4 bytes at position 12 of a 10-byte stream makes it 16 long, with
    // bytes 10 and 11 zero.
    if (end > static_cast<int64>(data.size()))
      data.resize(static_cast<size_t>(end), 0);
  }
  catch (const std::exception&)
  {
    return kOutOfMemory;
  }
  if (numBytes > 0)
    std::memcpy(data.data() + position, buffer, static_cast<size_t>(numBytes));
  position = end;
  if (numBytesWritten)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
  int64 base = 0;
  switch (mode)
  {
  case kIBSeekSet:
    base = 0;
    break;
  case kIBSeekCur:
    base = position;
    break;
  case kIBSeekEnd:
    base = static_cast<int64>(data.size());
    break;
  default:
    return kInvalidArgument;
  }
  // The base is never negative, so only a positive pos can overflow. The test runs before the sum
  // is formed because signed overflow is undefined.
  const bool overflow = pos > 0 && base > std::numeric_limits<int64>::max() - pos;
  if (overflow || base + pos < 0)
  {
    if (result)
      *result = position;
    return kInvalidArgument;
  }
  position = base + pos;
  if (result)
    *result = position;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
  if (!pos)
    return kInvalidArgument;
  *pos = position;
  return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size)
{
  size = static_cast<int64>(data.size());
  return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size)
{
  if (size < 0)
    return kInvalidArgument;
  try
  {
    data.resize(static_cast<size_t>(size), 0);
  }
  catch (const std::exception&)
  {
    return kOutOfMemory;
  }
  return kResultOk;
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IBStream, ISizeableStream>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace Steinberg
