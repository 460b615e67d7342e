#pragma once

#include "FUnknown.h"

namespace Steinberg
{

// A 16-byte class identifier built from four 32-bit words; each word is stored most
// significant byte first, as TUIDs are on Linux.
class FUID
{
public:
  FUID() = default;
  constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
  {
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
      for (int b = 0; b < 4; ++b)
        data[w * 4 + b] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFFu);
  }
  static FUID fromTUID(const TUID uid);

  uint32 getLong1() const { return word(0); }
  uint32 getLong2() const { return word(1); }
  uint32 getLong3() const { return word(2); }
  uint32 getLong4() const { return word(3); }

  const TUID& toTUID() const { return data; }
  void toTUID(TUID result) const;

  // False for the all-zero identifier.
  bool isValid() const;

  bool operator==(const FUID& other) const { return iidEqual(data, other.data); }
  bool operator==(const TUID& other) const { return iidEqual(data, other); }

private:
  uint32 word(int index) const;

  TUID data{};
};

} // namespace Steinberg
