/*
 * Checks how a 16-byte identifier is built from four 32-bit words, read back and compared. The
 * table pairs words with the bytes they must become, so the layout is tested against fixed values
 * and not merely by a round trip.
 */
#include "FUID.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace Steinberg;

namespace
{

// Copies the raw array into a type that compares by value; comparing TUIDs directly would compare
// addresses.
std::array<uint8, 16> bytesOf(const TUID uid)
{
  std::array<uint8, 16> bytes{};
  std::memcpy(bytes.data(), uid, 16);
  return bytes;
}

struct FuidCase
{
  uint32 words[4];
  std::array<uint8, 16> bytes;
};

const FuidCase fuidCases[] = {
    // A class id with the four-character codes 'Qmre' and 'Tvr1' as its last words.
    {{0xF2AEE70D, 0x00DE4F4E, 0x516D7265, 0x54767231},
     {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E, 'Q', 'm', 'r', 'e', 'T', 'v', 'r', '1'}},
    {{0x00000000, 0x00000000, 0xC0000000, 0x00000046},
     {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
    {{0xFFFFFFFF, 0x80000001, 0x7F00FF00, 0x01020304},
     {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0x01, 0x7F, 0, 0xFF, 0, 0x01, 0x02, 0x03, 0x04}},
};

TEST(FUID, StoresEachWordMostSignificantByteFirstAndReadsItBack)
{
  for (const auto& c : fuidCases)
  {
    const FUID uid(c.words[0], c.words[1], c.words[2], c.words[3]);
    EXPECT_EQ(bytesOf(uid.toTUID()), c.bytes);
    EXPECT_EQ(uid.getLong1(), c.words[0]);
    EXPECT_EQ(uid.getLong2(), c.words[1]);
    EXPECT_EQ(uid.getLong3(), c.words[2]);
    EXPECT_EQ(uid.getLong4(), c.words[3]);

    TUID copy;
    uid.toTUID(copy);
    EXPECT_EQ(bytesOf(copy), c.bytes);
    EXPECT_EQ(FUID::fromTUID(copy), uid);
  }
}

TEST(FUID, ComparesAllSixteenBytes)
{
  const FUID a(1, 2, 3, 4);
  EXPECT_EQ(a, FUID(1, 2, 3, 4));
  EXPECT_FALSE(a == FUID(1, 2, 3, 5));
  // Differs from 1 only in the word's top byte, which is byte 0 in storage.
  EXPECT_FALSE(a == FUID(0x01000001, 2, 3, 4));
  EXPECT_FALSE(FUID().isValid());
  // One set bit in the last byte is enough to be valid.
  EXPECT_TRUE(FUID(0, 0, 0, 1).isValid());
}

} // namespace
