#pragma once

// 8-bit and UTF-16 conversion over a caller's fixed buffer of UTF-16 units (for example a
// String128). Every result stays inside the buffer and is zero-terminated, so a buffer of
// 128 units holds at most 127 characters.

#include "VST3Types.h"

namespace Steinberg
{

class UString
{
public:
  // buffer holds size units; size <= 0 makes every operation a no-op.
  UString(char16* buffer, int32 size) : buffer(buffer), size(size) {}

  // Any thread. Copies src (zero-terminated, or at most srcSize characters when srcSize >= 0)
  // as UTF-16, one unit per byte read as unsigned (Latin-1), cut to the buffer.
  UString& fromAscii(const char8* src, int32 srcSize = -1);

  // Any thread. Writes the low byte of each unit into dst (dstSize bytes): stops at the first
  // unit whose low byte is zero, at the end of the buffer, or after dstSize - 1 characters,
  // and zero-terminates. Returns false when dst is null or dstSize <= 0.
  bool toAscii(char8* dst, int32 dstSize) const;

  // Any thread. Copies the text into dst (dstSize units), cut and zero-terminated.
  bool copyTo(char16* dst, int32 dstSize) const;

  // Any thread. Replaces the text with src (zero-terminated UTF-16), cut to the buffer.
  UString& assign(const char16* src);

  // The number of units before the terminator (or the whole buffer when there is none).
  int32 getLength() const;

  const char16* get() const { return buffer; }

private:
  char16* buffer;
  int32 size;
};

} // namespace Steinberg
