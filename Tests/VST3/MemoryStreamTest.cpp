/*
 * Exercises the in-memory stream by reading, writing, seeking and resizing, mostly on a fresh
 * ten-byte stream in which each byte equals its index, so a wrong offset shows in the value read.
 * Reads and writes share one position, which is why the tests seek between them. That position may
 * lie beyond the end: a read there yields nothing, while a write extends the stream.
 */
#include "MemoryStream.h"
#include "IPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace Steinberg;

namespace
{

class MemoryStreamTest : public ::testing::Test
{
protected:
  // A stream holding the bytes 0..9, positioned at 0.
  void SetUp() override
  {
    for (uint8 i = 0; i < 10; ++i)
      bytes[i] = i;
    stream = IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), 10));
  }
  std::array<uint8, 10> bytes{};
  IPtr<MemoryStream> stream;
};

TEST_F(MemoryStreamTest, WritesThenReadsBackAfterASeek)
{
  // Uses its own stream, which starts empty, so the size afterwards is just what was written: 8 +
  // 4 = 12 bytes.
  auto written = IPtr<MemoryStream>::adopt(new MemoryStream());
  double value = -12.34;
  int32 count = 0;
  ASSERT_EQ(written->write(&value, sizeof(value), &count), kResultOk);
  EXPECT_EQ(count, 8);
  int32 flag = 1;
  ASSERT_EQ(written->write(&flag, sizeof(flag), &count), kResultOk);
  int64 size = 0;
  written->getStreamSize(size);
  EXPECT_EQ(size, 12);

  // The writes left the position at the end, so without going back the reads would find no bytes.
  ASSERT_EQ(written->seek(0, IBStream::kIBSeekSet, nullptr), kResultOk);
  double readValue = 0.0;
  int32 readFlag = 0;
  ASSERT_EQ(written->read(&readValue, sizeof(readValue), &count), kResultOk);
  ASSERT_EQ(written->read(&readFlag, sizeof(readFlag), &count), kResultOk);
  EXPECT_EQ(readValue, value);
  EXPECT_EQ(readFlag, 1);
}

TEST_F(MemoryStreamTest, SeeksFromEachOrigin)
{
  struct Case
  {
    int64 start;
    int64 offset;
    int32 mode;
    tresult result;
    int64 position;
  };
  // The stream is 10 bytes long, so -2 from the end is 8, and 4 from the end is 14, which is
  // allowed although it is past the data. A target below zero, such as 5 - 6 = -1, or an unknown
  // mode is refused and the position stays at 5.
  const Case cases[] = {
      {5, 3, IBStream::kIBSeekSet, kResultOk, 3},
      {5, 2, IBStream::kIBSeekCur, kResultOk, 7},
      {5, -5, IBStream::kIBSeekCur, kResultOk, 0},
      {5, -2, IBStream::kIBSeekEnd, kResultOk, 8},
      {5, 4, IBStream::kIBSeekEnd, kResultOk, 14},
      {5, -1, IBStream::kIBSeekSet, kInvalidArgument, 5},
      {5, -6, IBStream::kIBSeekCur, kInvalidArgument, 5},
      {5, 0, 3, kInvalidArgument, 5},
  };
  for (const auto& c : cases)
  {
    // Puts each case at its own start, so the rows do not depend on where the one before ended.
    stream->seek(c.start, IBStream::kIBSeekSet, nullptr);
    // No valid position is negative, so a result that was not written would stand out.
    int64 result = -99;
    EXPECT_EQ(stream->seek(c.offset, c.mode, &result), c.result) << c.offset << " from " << c.mode;
    int64 told = -99;
    ASSERT_EQ(stream->tell(&told), kResultOk);
    EXPECT_EQ(told, c.position) << c.offset << " from " << c.mode;
    if (c.result == kResultOk)
    {
      EXPECT_EQ(result, c.position);
    }
  }
  EXPECT_EQ(stream->tell(nullptr), kInvalidArgument);
}

TEST_F(MemoryStreamTest, ShortReadDeliversWhatIsLeftAndAReadAtTheEndFails)
{
  // From position 7 three of the ten bytes are left: 7, 8 and 9.
  ASSERT_EQ(stream->seek(7, IBStream::kIBSeekSet, nullptr), kResultOk);
  std::array<uint8, 8> buffer{};
  int32 count = -1;
  EXPECT_EQ(stream->read(buffer.data(), 8, &count), kResultOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[2], 9);
  EXPECT_EQ(stream->getPosition(), 10);

  // Set to -1 again to show that a failing read still writes the count.
  count = -1;
  EXPECT_EQ(stream->read(buffer.data(), 4, &count), kResultFalse);
  EXPECT_EQ(count, 0);

  // Past the end (after a seek there) is the same.
  stream->seek(20, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(stream->read(buffer.data(), 4, &count), kResultFalse);
  EXPECT_EQ(count, 0);
  // Asking for nothing is no failure.
  EXPECT_EQ(stream->read(buffer.data(), 0, &count), kResultOk);
}

TEST_F(MemoryStreamTest, WritePastTheEndFillsTheGapWithZeros)
{
  // Two past the end: bytes 10 and 11 become the gap and the new byte goes to index 12, which
  // makes the size 13.
  stream->seek(12, IBStream::kIBSeekSet, nullptr);
  uint8 value = 0xAB;
  int32 count = 0;
  ASSERT_EQ(stream->write(&value, 1, &count), kResultOk);
  ASSERT_EQ(stream->bytes().size(), 13u);
  EXPECT_EQ(stream->bytes()[9], 9);
  EXPECT_EQ(stream->bytes()[10], 0);
  EXPECT_EQ(stream->bytes()[11], 0);
  EXPECT_EQ(stream->bytes()[12], 0xAB);
  // Overwriting inside keeps the size.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(stream->write(&value, 1, &count), kResultOk);
  EXPECT_EQ(stream->bytes().size(), 13u);
  EXPECT_EQ(stream->bytes()[0], 0xAB);
}

TEST_F(MemoryStreamTest, RefusesBadArguments)
{
  int32 count = -1;
  EXPECT_EQ(stream->read(nullptr, 4, &count), kInvalidArgument);
  EXPECT_EQ(count, 0);
  uint8 buffer[4]{};
  EXPECT_EQ(stream->read(buffer, -1, &count), kInvalidArgument);
  EXPECT_EQ(stream->write(nullptr, 4, &count), kInvalidArgument);
  EXPECT_EQ(stream->write(buffer, -4, &count), kInvalidArgument);
  EXPECT_EQ(stream->setStreamSize(-1), kInvalidArgument);
  // None of the refused calls may have changed the size or moved the position.
  EXPECT_EQ(stream->bytes().size(), 10u);
  EXPECT_EQ(stream->getPosition(), 0);
}

TEST_F(MemoryStreamTest, SizeCanBeSetAndIsReachedThroughISizeableStream)
{
  auto sizeable = queryAs<ISizeableStream>(static_cast<IBStream*>(stream.get()));
  ASSERT_TRUE(sizeable);
  ASSERT_EQ(sizeable->setStreamSize(4), kResultOk);
  int64 size = 0;
  sizeable->getStreamSize(size);
  EXPECT_EQ(size, 4);
  // Shrinking to 4 dropped the old bytes 4 and 5. Growing again must bring zeros, not the old
  // values.
  ASSERT_EQ(sizeable->setStreamSize(6), kResultOk);
  EXPECT_EQ(stream->bytes()[3], 3);
  EXPECT_EQ(stream->bytes()[4], 0);
  EXPECT_EQ(stream->bytes()[5], 0);
  EXPECT_TRUE(queryAs<IBStream>(sizeable.get()));
}

} // namespace
