/*
 * Tests IByteChunk, a byte buffer that grows by appending and is read by position. Put and
 * PutBytes return the new size, while Get and GetBytes return the position after the bytes read,
 * or -1, so each result can be handed to the next read. Most tests start from MakeChunk, whose
 * layout is known, and check that a failed read leaves its target as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "IPlugStructs.h"

using iplug::IByteChunk;

namespace
{

// A chunk of 23 bytes: int32, float, double, int8, int16, int32 (all native order).
IByteChunk MakeChunk()
{
  IByteChunk chunk;
  const int32_t i = -7;
  const float f = 1.5f;
  const double d = -12.34;
  const int8_t b = 9;
  const int16_t s = 300;
  const int32_t flag = 1;
  // The expected sizes show that nothing is padded: 4 + 4 + 8 + 1 + 2 + 4 = 23. The int16
  // therefore starts at the odd offset 17.
  EXPECT_EQ(chunk.Put(&i), 4);
  EXPECT_EQ(chunk.Put(&f), 8);
  EXPECT_EQ(chunk.Put(&d), 16);
  EXPECT_EQ(chunk.Put(&b), 17);
  EXPECT_EQ(chunk.Put(&s), 19);
  EXPECT_EQ(chunk.Put(&flag), 23);
  return chunk;
}

TEST(IByteChunkTest, ValuesComeBackInOrder)
{
  const IByteChunk chunk = MakeChunk();
  int32_t i = 0;
  float f = 0;
  double d = 0;
  int8_t b = 0;
  int16_t s = 0;
  int32_t flag = 0;
  // The position moves through 4, 8, 16, 17, 19 and 23, so the reads must follow the order and
  // types of the writes.
  int pos = chunk.Get(&i, 0);
  pos = chunk.Get(&f, pos);
  pos = chunk.Get(&d, pos);
  pos = chunk.Get(&b, pos);
  pos = chunk.Get(&s, pos);
  pos = chunk.Get(&flag, pos);
  EXPECT_EQ(pos, 23);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, -12.34);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(s, 300);
  EXPECT_EQ(flag, 1);
  const int32_t expectedFirst = -7;
  EXPECT_EQ(std::memcmp(chunk.GetData(), &expectedFirst, 4), 0); // native order, no header
}

// Tries each position from 3 before the start to 2 past the end. For an int32 in 23 bytes,
// position 19 is the last that fits and returns 23; position 20 returns -1.
template <class T>
void CheckEveryPosition(const IByteChunk& chunk)
{
  const int size = chunk.Size();
  for (int pos = -3; pos <= size + 2; ++pos)
  {
    SCOPED_TRACE(::testing::Message() << "width " << sizeof(T) << " pos " << pos);
    T value;
    // A known fill pattern reveals any byte written by a failed read. Bytes are compared with
    // memcmp because a double read from an arbitrary offset could be NaN, which never equals
    // itself.
    std::memset(&value, 0x5A, sizeof(T));
    T untouched = value;
    const int next = chunk.Get(&value, pos);
    const bool inside = pos >= 0 && pos + static_cast<int>(sizeof(T)) <= size;
    if (inside)
    {
      EXPECT_EQ(next, pos + static_cast<int>(sizeof(T)));
      EXPECT_EQ(std::memcmp(&value, chunk.GetData() + pos, sizeof(T)), 0);
    }
    else
    {
      EXPECT_EQ(next, -1);
      EXPECT_EQ(std::memcmp(&value, &untouched, sizeof(T)), 0);
    }
  }
}

TEST(IByteChunkTest, ReadsAtEveryPositionAndWidthRespectTheEnd)
{
  const IByteChunk chunk = MakeChunk();
  CheckEveryPosition<int8_t>(chunk);
  CheckEveryPosition<int16_t>(chunk);
  CheckEveryPosition<int32_t>(chunk);
  CheckEveryPosition<double>(chunk);
  // With no bytes at all, even position 0 must fail.
  CheckEveryPosition<double>(IByteChunk());
}

TEST(IByteChunkTest, FailureFromMinusOnePropagates)
{
  IByteChunk chunk;
  const double d = 1.0;
  chunk.Put(&d);
  double out = 0;
  int pos = chunk.Get(&out, 4); // needs 12 bytes, has 8
  EXPECT_EQ(pos, -1);
  // The failed position is passed on unchanged, so a chain of reads needs just one check at its
  // end.
  pos = chunk.Get(&out, pos);
  EXPECT_EQ(pos, -1);
  int8_t b = 0;
  EXPECT_EQ(chunk.Get(&b, pos), -1);
  EXPECT_EQ(chunk.Get(&b, INT32_MIN), -1);
  EXPECT_EQ(chunk.GetBytes(&b, 1, -1), -1);
  EXPECT_EQ(out, 0.0);
}

TEST(IByteChunkTest, ByteCopiesAndTheirEdges)
{
  IByteChunk chunk;
  const char text[] = "abcdef";
  EXPECT_EQ(chunk.PutBytes(text, 6), 6);
  // A null source, a zero count and a negative count append nothing and return the current size.
  EXPECT_EQ(chunk.PutBytes(nullptr, 4), 6);
  EXPECT_EQ(chunk.PutBytes(text, 0), 6);
  EXPECT_EQ(chunk.PutBytes(text, -2), 6);
  char out[8] = {};
  EXPECT_EQ(chunk.GetBytes(out, 6, 0), 6);
  EXPECT_STREQ(out, "abcdef");
  EXPECT_EQ(chunk.GetBytes(out, 0, 6), 6);  // an empty read at the end is inside
  EXPECT_EQ(chunk.GetBytes(out, 1, 6), -1); // one past the end is not
  EXPECT_EQ(chunk.GetBytes(out, -1, 0), -1);
  EXPECT_EQ(chunk.GetBytes(nullptr, 1, 0), -1);
  EXPECT_EQ(chunk.GetBytes(out, INT32_MAX, 1), -1);     // no overflow of pos + n
  // Appending may move the storage that the source points into, so the three bytes must be kept
  // through the growth. They are "cde", and the size goes from 6 to 9.
  EXPECT_EQ(chunk.PutBytes(chunk.GetData() + 2, 3), 9); // source inside the chunk itself
  // Ten zeroed characters leave a terminator after the nine bytes read.
  char all[10] = {};
  chunk.GetBytes(all, 9, 0);
  EXPECT_STREQ(all, "abcdefcde");
}

TEST(IByteChunkTest, ResizeClearAndPutChunk)
{
  IByteChunk chunk = MakeChunk();
  // Growing fills the new bytes with zeros, shrinking keeps the leading ones, and a negative size
  // is taken as 0.
  EXPECT_EQ(chunk.Resize(30), 30);
  for (int i = 23; i < 30; ++i)
    EXPECT_EQ(chunk.GetData()[i], 0);
  EXPECT_EQ(chunk.Resize(4), 4);
  int32_t i = 0;
  EXPECT_EQ(chunk.Get(&i, 0), 4);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(chunk.Resize(-5), 0);

  IByteChunk other = MakeChunk();
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
  EXPECT_EQ(chunk.PutChunk(&other), 23);
  // A null chunk adds nothing and returns the current size.
  EXPECT_EQ(chunk.PutChunk(nullptr), 23);
  EXPECT_EQ(std::memcmp(chunk.GetData(), other.GetData(), 23), 0);
}

} // namespace
