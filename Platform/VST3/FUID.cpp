/*
 * Converts identifiers to and from raw bytes and reads them back as 32-bit words.
 */
#include "FUID.h"

namespace Steinberg
{

FUID FUID::fromTUID(const TUID uid)
{
  FUID result;
  std::memcpy(result.data, uid, sizeof(TUID));
  return result;
}

void FUID::toTUID(TUID result) const
{
  std::memcpy(result, data, sizeof(TUID));
}

bool FUID::isValid() const
{
  for (char8 c : data)
    if (c != 0)
      return true;
  return false;
}

uint32 FUID::word(int index) const
{
  uint32 value = 0;
  // Bytes 12 34 56 78 (hex) give 0x12345678; the uint8 cast prevents sign extension.
  for (int b = 0; b < 4; ++b)
    value = (value << 8) | static_cast<uint8>(data[index * 4 + b]);
  return value;
}

} // namespace Steinberg
