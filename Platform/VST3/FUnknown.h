#pragma once

// The root interface of the VST3 object model.

#include "VST3Types.h"

#include <cstring>

// The 16 bytes of an identifier written as four 32-bit words: on Linux each word is stored
// most significant byte first (not the Windows COM order).
#define TOVREL_UID_BYTE(word, shift) static_cast<::Steinberg::char8>(((word) >> (shift)) & 0xFFu)
#define TOVREL_UID_WORD(word)                                                                      \
  TOVREL_UID_BYTE(word, 24), TOVREL_UID_BYTE(word, 16), TOVREL_UID_BYTE(word, 8),                  \
      TOVREL_UID_BYTE(word, 0)
#define INLINE_UID(l1, l2, l3, l4)                                                                 \
  {                                                                                                \
    TOVREL_UID_WORD(l1), TOVREL_UID_WORD(l2), TOVREL_UID_WORD(l3), TOVREL_UID_WORD(l4)             \
  }

namespace Steinberg
{

// True when the two 16-byte identifiers are equal in every byte.
inline bool iidEqual(const void* a, const void* b)
{
  return std::memcmp(a, b, sizeof(TUID)) == 0;
}

class FUnknown
{
public:
  // any thread: answers the interface named by iid with one more reference in *obj, or
  // kNoInterface with *obj set to null.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  // any thread: returns the new reference count.
  virtual uint32 addRef() = 0;
  // any thread: returns the new reference count; the object is gone when it reaches 0.
  virtual uint32 release() = 0;

  static constexpr TUID iid = INLINE_UID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

} // namespace Steinberg
