// Fonts as the editor loads them: a whole font is laid out and outlined; a cut or damaged one is
// refused before stb_truetype reads past its end. Each case is a buffer of exactly its own size,
// so that the address sanitizer build sees any read beyond it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "IFont.h"
#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const char* path)
{
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

uint32_t Read32(const Bytes& b, size_t at)
{
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void Write32(Bytes& b, size_t at, uint32_t value)
{
  for (int i = 0; i < 4; i++)
    b[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

size_t TableCount(const Bytes& font)
{
  return size_t(font[4]) << 8 | font[5];
}

size_t DirectoryEnd(const Bytes& font)
{
  return 12 + 16 * TableCount(font);
}

// The font's first table record of the given tag: where its offset field lies.
size_t RecordOf(const Bytes& font, const char* tag)
{
  for (size_t i = 0; i < TableCount(font); i++)
    if (std::equal(tag, tag + 4, font.begin() + static_cast<long>(12 + 16 * i)))
      return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// Records each outline call.
struct CountingSink : IGlyphOutlineSink
{
  void MoveTo(float, float) override { moves++; }
  void LineTo(float, float) override { segments++; }
  void QuadTo(float, float, float, float) override { segments++; }
  void CubicTo(float, float, float, float, float, float) override { segments++; }
  void ClosePath() override { closes++; }
  int moves = 0;
  int segments = 0;
  int closes = 0;
};

// Loads the bytes and, when they make a font, lays out and outlines a text with it.
EFontProblem LoadAndUse(const Bytes& bytes)
{
  EFontProblem problem = EFontProblem::kNone;
  const auto font = IFont::LoadFromMemory(bytes, &problem);
  EXPECT_EQ(font != nullptr, problem == EFontProblem::kNone);
  if (font)
  {
    EXPECT_GT(font->MeasureWidth("-12.5 dB", 14.f), 20.f);
    EXPECT_GT(font->LineHeight(14.f), 10.f);
    CountingSink sink;
    font->AppendOutline("-12.5 dB", 14.f, 0.f, 20.f, sink);
    EXPECT_GT(sink.segments, 0);
    EXPECT_EQ(sink.moves, sink.closes);
  }
  return problem;
}

class FontTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    roboto = ReadFile(RobotoPath());
    if (roboto.empty())
      GTEST_SKIP() << "Debian's fonts-roboto-unhinted is not installed";
  }

  Bytes Cut(size_t length) const { return Bytes(roboto.begin(), roboto.begin() + length); }

  Bytes roboto;
};

} // namespace

TEST_F(FontTest, TheWholeFontLoadsAndOutlinesText)
{
  EXPECT_EQ(LoadAndUse(roboto), EFontProblem::kNone);
}

TEST_F(FontTest, AFontCutAnywhereIsRefused)
{
  const size_t glyf = Read32(roboto, RecordOf(roboto, "glyf") + 8);
  const size_t cuts[] = {0,
                         1,
                         11,
                         12,
                         12 + 16,
                         DirectoryEnd(roboto) - 1,
                         DirectoryEnd(roboto),
                         glyf,
                         glyf + Read32(roboto, RecordOf(roboto, "glyf") + 12) / 2,
                         roboto.size() / 2,
                         roboto.size() - 1};
  for (size_t length : cuts)
  {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    EXPECT_EQ(LoadAndUse(Cut(length)), EFontProblem::kCutShort);
  }
}

TEST_F(FontTest, ADirectoryThatNamesMoreThanTheFileHoldsIsRefused)
{
  struct Case
  {
    const char* what;
    void (*damage)(Bytes&);
  };
  const Case cases[] = {
      {"the most tables a directory can count", [](Bytes& b) { b[4] = b[5] = 0xFF; }},
      {"a table one byte longer than the file",
       [](Bytes& b)
       {
         const size_t head = RecordOf(b, "head");
         Write32(b, head + 12, static_cast<uint32_t>(b.size()) - Read32(b, head + 8) + 1);
       }},
      // Offset plus length wraps around in 32 bits to just before the offset.
      {"a table whose length wraps its end around",
       [](Bytes& b) { Write32(b, RecordOf(b, "cmap") + 12, 0xFFFFFFFFu); }},
      {"a table that starts past the end",
       [](Bytes& b) { Write32(b, RecordOf(b, "loca") + 8, static_cast<uint32_t>(b.size())); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Bytes damaged = roboto;
    c.damage(damaged);
    EXPECT_EQ(LoadAndUse(damaged), EFontProblem::kCutShort);
  }
}

TEST_F(FontTest, DataThatIsNoFontIsToldApartFromACutFont)
{
  Bytes text(64, 'x');
  Bytes tagless = roboto;
  tagless[0] = 'x';
  for (const Bytes* bytes : {&text, &tagless})
    EXPECT_EQ(LoadAndUse(*bytes), EFontProblem::kNotAFont);
}

TEST_F(FontTest, ACollectionIsCheckedAtItsFirstFont)
{
  // "ttcf", version 1, one font, whose directory follows the header; its tables move with it.
  Bytes collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  collection.insert(collection.end(), roboto.begin(), roboto.end());
  for (size_t i = 0; i < TableCount(roboto); i++)
  {
    const size_t at = 16 + 12 + 16 * i + 8;
    Write32(collection, at, Read32(collection, at) + 16);
  }
  EXPECT_EQ(LoadAndUse(collection), EFontProblem::kNone);
  for (size_t length : {size_t(12), size_t(15), size_t(16), size_t(16 + 12), collection.size() - 1})
  {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    EXPECT_EQ(LoadAndUse(Bytes(collection.begin(), collection.begin() + length)),
              EFontProblem::kCutShort);
  }
}
