/*
 * Loads a TrueType or OpenType font from bytes and gives its metrics, text widths and glyph
 * outlines through stb_truetype. Loading first checks that the table directory and the tables it
 * names fit in the data, since the library is not told the data's length. Measuring and outlining
 * walk the text in the same way, code point by code point with kerning, so that drawn text takes
 * up the width measured for it.
 */
#include "IFont.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace iplug
{
namespace igraphics
{

namespace
{

constexpr uint32_t kReplacementChar = 0xFFFD;

// Decodes one UTF-8 sequence at s and advances s past it. Malformed input yields U+FFFD and
// consumes one byte, so a broken string still terminates.
uint32_t NextCodepoint(const char*& s)
{
  // Unsigned bytes keep values from 0x80 up positive for the tests below.
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char c = p[0];
  int length = 0;
  uint32_t cp = 0;
  if (c < 0x80)
  {
    s += 1;
    return c;
  }
  if ((c & 0xE0) == 0xC0)
  {
    length = 2;
    cp = c & 0x1F;
  }
  else if ((c & 0xF0) == 0xE0)
  {
    length = 3;
    cp = c & 0x0F;
  }
  else if ((c & 0xF8) == 0xF0)
  {
    length = 4;
    cp = c & 0x07;
  }
  else
  {
    s += 1;
    return kReplacementChar;
  }
  for (int i = 1; i < length; i++)
  {
    // The terminating zero fails this test too, so a sequence cut off by the end of the string is
    // never read past it.
    if ((p[i] & 0xC0) != 0x80)
    {
      s += 1;
      return kReplacementChar;
    }
    // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  s += length;
  return cp;
}

uint32_t BigEndian32(const unsigned char* p)
{
  // The bytes are widened before shifting, as a top byte of 0x80 or more would not fit a signed
  // int.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Where the table directory of the first font starts (past a collection's header, if any), once
// it and every table that it names are found to lie within the data.
EFontProblem FindFirstFont(const std::vector<unsigned char>& data, int& offset)
{
  // A directory: tag, table count and search fields, then a record per table. A collection's
  // header: tag, version, font count, then the first font's offset.
  constexpr size_t kDirectoryHeader = 12;
  constexpr size_t kCollectionHeader = 16;
  constexpr size_t kRecord = 16;
  if (data.size() < kDirectoryHeader)
    return EFontProblem::kCutShort;
  // For a collection the library reads the first font's offset from bytes 12 to 15, so the shorter
  // minimum is not enough before the call below.
  if (std::memcmp(data.data(), "ttcf", 4) == 0 && data.size() < kCollectionHeader)
    return EFontProblem::kCutShort;
  offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0)
    return EFontProblem::kNotAFont;
  const size_t start = static_cast<size_t>(offset);
  // The first test keeps the unsigned subtraction from wrapping round when the offset lies past
  // the end.
  if (start > data.size() || data.size() - start < kDirectoryHeader)
    return EFontProblem::kCutShort;
  const unsigned char* directory = data.data() + start;
  const size_t tables = size_t(directory[4]) << 8 | directory[5];
  // Ten tables, for example, need 160 bytes after the directory's header.
  if (data.size() - start - kDirectoryHeader < kRecord * tables)
    return EFontProblem::kCutShort;
  for (size_t i = 0; i < tables; i++)
  {
    // Table offsets count from the start of the file, also in a collection.
    const unsigned char* record = directory + kDirectoryHeader + kRecord * i;
    // The sum is taken in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to
    // 0x10 and pass.
    if (uint64_t(BigEndian32(record + 8)) + BigEndian32(record + 12) > data.size())
      return EFontProblem::kCutShort;
  }
  return EFontProblem::kNone;
}

} // namespace

// The parsed font with the bytes it reads from. info points into data, so data must stay unchanged
// for as long as info is used. ascent and descent are in unscaled font units.
struct IFont::Impl
{
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0;
  int descent = 0;

  // The size is that of the em square: at size 12, a font of 1000 units per em gets the factor
  // 0.012.
  float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

IFont::IFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

// Defined here because the unique_ptr can delete Impl only where its type is complete.
IFont::~IFont() = default;

std::unique_ptr<IFont> IFont::LoadFromFile(const char* path)
{
  if (!path || !*path)
    return nullptr;
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return nullptr;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  // The problem is not passed on here: a missing file, an empty one and a broken font all come
  // back as null.
  return LoadFromMemory(std::move(data));
}

std::unique_ptr<IFont> IFont::LoadFromMemory(std::vector<unsigned char> data,
                                             EFontProblem* pProblem)
{
  EFontProblem ignored;
  EFontProblem& problem = pProblem ? *pProblem : ignored;
  int offset = 0;
  problem = FindFirstFont(data, offset);
  if (problem != EFontProblem::kNone)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  // The bytes move to their final home before the font is initialised, because info keeps a
  // pointer to them.
  impl->data = std::move(data);
  if (!stbtt_InitFont(&impl->info, impl->data.data(), offset))
  {
    problem = EFontProblem::kNotAFont;
    return nullptr;
  }
  int lineGap = 0;
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &lineGap);
  return std::unique_ptr<IFont>(new IFont(std::move(impl)));
}

float IFont::Ascender(float size) const
{
  return static_cast<float>(mImpl->ascent) * mImpl->Scale(size);
}

float IFont::Descender(float size) const
{
  // The library gives the descent as negative below the baseline, so it is negated: -250 of 1000
  // units at size 12 gives 3.
  return static_cast<float>(-mImpl->descent) * mImpl->Scale(size);
}

// Adds up advances and kerning in whole font units and scales once at the end, so rounding errors
// do not build up along the text. Null or empty text has width 0.
float IFont::MeasureWidth(const char* utf8, float size) const
{
  if (!utf8)
    return 0.f;
  const float scale = mImpl->Scale(size);
  int units = 0;
  uint32_t previous = 0;
  for (const char* s = utf8; *s;)
  {
    const uint32_t cp = NextCodepoint(s);
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&mImpl->info, static_cast<int>(cp), &advance, &bearing);
    if (previous)
      units += stbtt_GetCodepointKernAdvance(&mImpl->info, static_cast<int>(previous),
                                             static_cast<int>(cp));
    units += advance;
    previous = cp;
  }
  return static_cast<float>(units) * scale;
}

void IFont::AppendOutline(const char* utf8, float size, float x, float baselineY,
                          IGlyphOutlineSink& sink) const
{
  if (!utf8)
    return;
  const float scale = mImpl->Scale(size);
  int penUnits = 0;
  uint32_t previous = 0;
  for (const char* s = utf8; *s;)
  {
    const uint32_t cp = NextCodepoint(s);
    // Kerning moves the pen before the glyph is placed, its advance only afterwards, in the same
    // order as MeasureWidth.
    if (previous)
      penUnits += stbtt_GetCodepointKernAdvance(&mImpl->info, static_cast<int>(previous),
                                                static_cast<int>(cp));
    const float originX = x + static_cast<float>(penUnits) * scale;
    // Font units have y growing upward; the editor's grows downward.
    auto px = [&](float fx) { return originX + fx * scale; };
    auto py = [&](float fy) { return baselineY - fy * scale; };

    stbtt_vertex* vertices = nullptr;
    const int n = stbtt_GetCodepointShape(&mImpl->info, static_cast<int>(cp), &vertices);
    bool open = false;
    for (int i = 0; i < n; i++)
    {
      const stbtt_vertex& v = vertices[i];
      switch (v.type)
      {
      case STBTT_vmove:
        // The library marks no end of a contour, so the next move closes the one before it.
        if (open)
          sink.ClosePath();
        sink.MoveTo(px(v.x), py(v.y));
        open = true;
        break;
      case STBTT_vline:
        sink.LineTo(px(v.x), py(v.y));
        break;
      case STBTT_vcurve:
        sink.QuadTo(px(v.cx), py(v.cy), px(v.x), py(v.y));
        break;
      case STBTT_vcubic:
        sink.CubicTo(px(v.cx), py(v.cy), px(v.cx1), py(v.cy1), px(v.x), py(v.y));
        break;
      default:
        break;
      }
    }
    // The last contour has no move after it. A glyph without an outline, such as a space, never
    // opens one and only advances the pen.
    if (open)
      sink.ClosePath();
    // The library allocates the vertices for each glyph, and the caller has to free them.
    if (vertices)
      stbtt_FreeShape(&mImpl->info, vertices);

    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&mImpl->info, static_cast<int>(cp), &advance, &bearing);
    penUnits += advance;
    previous = cp;
  }
}

} // namespace igraphics
} // namespace iplug
