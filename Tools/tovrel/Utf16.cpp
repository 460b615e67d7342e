/*
 * Turns UTF-16 into UTF-8 one code point at a time: toUtf8() joins surrogate pairs and append()
 * encodes each result in one to four bytes.
 */
#include "Utf16.h"

namespace tovrel
{

namespace
{

void append(std::string& out, char32_t c)
{
  if (c < 0x80)
  {
    out += static_cast<char>(c);
  }
  else if (c < 0x800)
  {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isHigh(char32_t u)
{
  return u >= 0xD800 && u < 0xDC00;
}

bool isLow(char32_t u)
{
  return u >= 0xDC00 && u < 0xE000;
}

} // namespace

// A null text gives an empty string.
std::string toUtf8(const Steinberg::char16* text, size_t maxUnits)
{
  std::string out;
  if (!text)
    return out;
  for (size_t i = 0; i < maxUnits && text[i] != 0; ++i)
  {
    const char32_t unit = text[i];
    // The bound comes before the look at the next unit, so a high surrogate in the last allowed
    // place counts as lone.
    if (isHigh(unit) && i + 1 < maxUnits && isLow(text[i + 1]))
    {
      // For D83D DE00: 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
      append(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    }
    else if (isHigh(unit) || isLow(unit))
    {
      append(out, 0xFFFD);
    }
    else
    {
      append(out, unit);
    }
  }
  return out;
}

} // namespace tovrel
