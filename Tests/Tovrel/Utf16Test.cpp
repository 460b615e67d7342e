#include "Utf16.h"

#include <gtest/gtest.h>

using tovrel::toUtf8;

TEST(Utf16, ConvertsEveryRangeAndStopsAtZeroOrTheLimit)
{
  const struct
  {
    std::u16string text;
    size_t limit;
    std::string expected;
  } cases[] = {
      {u"Threshold", 128, "Threshold"},
      {u"\u00b5s", 128, "\xc2\xb5s"},           // two-byte
      {u"\u2030", 128, "\xe2\x80\xb0"},         // three-byte
      {u"\U0001F39B", 128, "\xf0\x9f\x8e\x9b"}, // a surrogate pair
      {u"dB", 1, "d"},                          // cut at the limit
      {std::u16string(u"ab\0cd", 5), 5, "ab"},  // stops at zero
      {u"x\xD800", 128, "x\xef\xbf\xbd"},       // a lone high surrogate
      {std::u16string(1, u'\xDC00') + u"y", 128, "\xef\xbf\xbdy"},
      {u"\U0001F39B", 1, "\xef\xbf\xbd"}, // a pair cut by the limit
  };
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(c.text.c_str(), c.limit), c.expected) << c.expected;
  EXPECT_EQ(toUtf8(nullptr, 8), "");
}
