/*
 * Grows a byte chunk and reads it back within bounds: typed Put and PutChunk append through
 * PutBytes, typed Get reads through GetBytes.
 */
#include "IPlugStructs.h"

#include <climits>
#include <cstring>

namespace iplug
{

int IByteChunk::PutBytes(const void* pSrc, int nBytes)
{
  const int size = Size();
  // Subtracting keeps the limit test itself from overflowing; a refused append leaves the chunk
  // unchanged.
  if (!pSrc || nBytes <= 0 || nBytes > INT_MAX - size)
    return size;
  // Copy first: pSrc may point into this chunk, whose storage the resize may move.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(pSrc),
                            static_cast<const uint8_t*>(pSrc) + nBytes);
  mBytes.Resize(size + nBytes);
  std::memcpy(mBytes.Get() + size, copy.data(), static_cast<size_t>(nBytes));
  return Size();
}

int IByteChunk::GetBytes(void* pDst, int nBytes, int startPos) const
{
  if (startPos < 0 || nBytes < 0 || !pDst)
    return -1;
  // Summed in 64 bits, since startPos 2147483647 plus 4 would overflow int.
  const long long end = static_cast<long long>(startPos) + nBytes;
  if (end > Size())
    return -1;
  if (nBytes > 0)
    std::memcpy(pDst, mBytes.Get() + startPos, static_cast<size_t>(nBytes));
  return static_cast<int>(end);
}

int IByteChunk::PutChunk(const IByteChunk* pRHS)
{
  // A chunk appended to itself doubles, as PutBytes copies the source first.
  return pRHS ? PutBytes(pRHS->GetData(), pRHS->Size()) : Size();
}

int IByteChunk::Resize(int newSize)
{
  mBytes.Resize(newSize > 0 ? newSize : 0);
  return Size();
}

} // namespace iplug
