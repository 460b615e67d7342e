#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// A growable, always NUL-terminated text. Not for the audio thread: every change may allocate.
// Get() never returns null, so callers can pass it straight to C string functions. Arguments
// may point into the string itself (s.Set(s.Get() + 1) works): new text is built aside first.
class WDL_String
{
public:
  WDL_String() = default;
  WDL_String(const char* str) { Set(str); }
  WDL_String(const WDL_String&) = default;
  WDL_String& operator=(const WDL_String&) = default;

  // Main thread. Replaces the text; maxlen > 0 keeps at most that many characters.
  void Set(const char* str, int maxlen = 0) { mText = Cut(str, maxlen); }

  // Main thread. Appends str; maxlen > 0 appends at most that many characters.
  void Append(const char* str, int maxlen = 0)
  {
    const std::string tail = Cut(str, maxlen);
    Terminate();
    mText += tail;
  }

  // Main thread. printf-style formatting; maxlen > 0 caps the result at maxlen - 1 characters.
  // The result is never truncated otherwise: the size is measured first.
  void SetFormatted(int maxlen, const char* fmt, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
  {
    va_list args;
    va_start(args, fmt);
    mText = Format(maxlen, fmt, args);
    va_end(args);
  }

  // Main thread. Like SetFormatted, but appends.
  void AppendFormatted(int maxlen, const char* fmt, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
  {
    va_list args;
    va_start(args, fmt);
    const std::string tail = Format(maxlen, fmt, args);
    va_end(args);
    Terminate();
    mText += tail;
  }

  // Main thread. Makes the buffer hold exactly length characters: a longer text is cut, a
  // shorter one is padded with NULs (so that a caller can fill Get() up to length).
  void SetLen(int length)
  {
    Terminate();
    mText.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  }

  // Any thread, as long as nobody changes the string meanwhile.
  char* Get()
  {
    return mText.data();
  }
  const char* Get() const
  {
    return mText.c_str();
  }

  // Length up to the first NUL, so that text written into Get() counts correctly.
  int GetLength() const
  {
    return static_cast<int>(std::strlen(mText.c_str()));
  }

private:
  static std::string Cut(const char* str, int maxlen)
  {
    if (!str)
      return std::string();
    size_t n = std::strlen(str);
    if (maxlen > 0 && n > static_cast<size_t>(maxlen))
      n = static_cast<size_t>(maxlen);
    return std::string(str, n);
  }

  static std::string Format(int maxlen, const char* fmt, va_list args)
  {
    if (!fmt)
      return std::string();
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (needed <= 0)
      return std::string();
    std::string formatted(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(formatted.data(), formatted.size(), fmt, args);
    size_t n = static_cast<size_t>(needed);
    if (maxlen > 0 && n > static_cast<size_t>(maxlen - 1))
      n = static_cast<size_t>(maxlen - 1);
    formatted.resize(n);
    return formatted;
  }

  // Drops anything after the first NUL, which a caller may have written through Get().
  void Terminate()
  {
    mText.resize(std::strlen(mText.c_str()));
  }

  std::string mText;
};
