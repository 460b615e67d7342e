/*
 * Copies text between a caller's buffer and other strings, one unit at a time. Each writer checks
 * its destination first, copies until a terminator or the last free unit, then adds the zero
 * itself. The object owns no memory, so the buffer must outlive it.
 */
#include "UString.h"

namespace Steinberg
{

UString& UString::fromAscii(const char8* src, int32 srcSize)
{
  if (!buffer || size <= 0)
    return *this;
  int32 n = 0;
  // A null src leaves n at 0, so the text becomes empty. With size 4, "abcdef" is cut to "abc".
  for (; src && n < size - 1 && (srcSize < 0 || n < srcSize) && src[n] != 0; ++n)
    buffer[n] = static_cast<char16>(static_cast<uint8>(src[n]));
  buffer[n] = 0;
  return *this;
}

bool UString::toAscii(char8* dst, int32 dstSize) const
{
  if (!dst || dstSize <= 0)
    return false;
  int32 n = 0;
  for (; buffer && n < size && n < dstSize - 1; ++n)
  {
    const auto low = static_cast<char8>(buffer[n] & 0xFF);
    if (low == 0)
      break;
    dst[n] = low;
  }
  dst[n] = 0;
  return true;
}

bool UString::copyTo(char16* dst, int32 dstSize) const
{
  if (!dst || dstSize <= 0)
    return false;
  int32 n = 0;
  for (; buffer && n < size && n < dstSize - 1 && buffer[n] != 0; ++n)
    dst[n] = buffer[n];
  dst[n] = 0;
  return true;
}

UString& UString::assign(const char16* src)
{
  if (!buffer || size <= 0)
    return *this;
  int32 n = 0;
  for (; src && n < size - 1 && src[n] != 0; ++n)
    buffer[n] = src[n];
  buffer[n] = 0;
  return *this;
}

int32 UString::getLength() const
{
  int32 n = 0;
  while (buffer && n < size && buffer[n] != 0)
    ++n;
  return n;
}

} // namespace Steinberg
