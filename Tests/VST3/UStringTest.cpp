/*
 * Checks that UString cuts text to a fixed count of 16-bit units and leaves room for the
 * terminator. Two tables drive the conversions from and to 8-bit text, and a failing row prints
 * its `what`. The remaining tests cover a buffer with no terminator and the assign and copy pair.
 */
#include "UString.h"
#include "VstTypes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace
{

struct FromAsciiCase
{
  const char* what;
  std::string source;
  int32 sourceSize;
  // Counted in char16 units and at most 128, the real length of the array behind it.
  int32 bufferSize;
  std::u16string expected;
};

TEST(UString, FromAsciiCutsToTheBufferAndTerminates)
{
  const std::string long200(200, 'a');
  const FromAsciiCase cases[] = {
      {"short name", "Main", -1, 128, u"Main"},
      {"127 characters fit a String128", std::string(127, 'b'), -1, 128, std::u16string(127, u'b')},
      {"128 characters lose the last", std::string(128, 'c'), -1, 128, std::u16string(127, u'c')},
      {"longer source", long200, -1, 128, std::u16string(127, u'a')},
      {"source size limits", "Output", 3, 128, u"Out"},
      {"small buffer", "Output", -1, 4, u"Out"},
      {"empty", "", -1, 128, u""},
      {"Latin-1 byte", "caf\xE9", -1, 128, u"caf\u00E9"},
  };
  for (const auto& c : cases)
  {
    Vst::String128 buffer;
    // The filler is non-zero, so the terminator has to come from fromAscii itself.
    for (auto& unit : buffer)
      unit = u'#';
    UString(buffer, c.bufferSize).fromAscii(c.source.c_str(), c.sourceSize);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.what;
    if (c.bufferSize < 128) // nothing written past the buffer's end
    {
      // With size 4, "Out" and its zero fill indices 0 to 3, so index 4 must still hold the
      // filler.
      EXPECT_EQ(buffer[c.bufferSize], u'#') << c.what;
    }
  }
}

struct ToAsciiCase
{
  const char* what;
  std::u16string source;
  int32 destinationSize;
  std::string expected;
};

TEST(UString, ToAsciiKeepsTheLowByteAndStopsAtAZeroLowByte)
{
  // U+0141 has the low byte 0x41, hence 'A'; U+0100 has the low byte 0, which ends the result
  // after "ab".
  const ToAsciiCase cases[] = {
      {"plain name", u"REAPER", 128, "REAPER"},
      {"low byte kept", u"\u0141ive", 128, "Aive"},
      {"zero low byte ends the text", u"ab\u0100cd", 128, "ab"},
      {"at most 127 characters", std::u16string(127, u'x') + u"yz", 128, std::string(127, 'x')},
      {"small destination", u"Bitwig", 4, "Bit"},
  };
  for (const auto& c : cases)
  {
    Vst::String128 buffer{};
    // The 129-unit row fills the whole buffer and leaves no terminator in it.
    for (size_t i = 0; i < c.source.size() && i < 128; ++i)
      buffer[i] = c.source[i];
    char8 text[200];
    ASSERT_TRUE(UString(buffer, 128).toAscii(text, c.destinationSize)) << c.what;
    EXPECT_EQ(std::string(text), c.expected) << c.what;
  }
}

TEST(UString, ToAsciiStaysInsideAnUnterminatedBuffer)
{
  Vst::String128 buffer;
  for (auto& unit : buffer)
    unit = u'z';
  // Larger than the 128 source units, so the source size has to stop the copy.
  char8 text[300];
  ASSERT_TRUE(UString(buffer, 128).toAscii(text, sizeof(text)));
  EXPECT_EQ(std::string(text), std::string(128, 'z'));
  EXPECT_EQ(UString(buffer, 128).getLength(), 128);
  EXPECT_FALSE(UString(buffer, 128).toAscii(nullptr, 10));
  EXPECT_FALSE(UString(buffer, 128).toAscii(text, 0));
}

TEST(UString, AssignAndCopyCutAndTerminate)
{
  char16 small[4];
  UString(small, 4).assign(u"Output");
  EXPECT_EQ(std::u16string(small), u"Out");
  // Room for two characters and the zero.
  char16 copy[3];
  ASSERT_TRUE(UString(small, 4).copyTo(copy, 3));
  EXPECT_EQ(std::u16string(copy), u"Ou");
}

} // namespace
