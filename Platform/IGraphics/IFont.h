#pragma once

#include <memory>
#include <vector>

namespace iplug
{
namespace igraphics
{

// Receives a text's outlines (main thread, while IFont::AppendOutline runs): contours of straight
// and quadratic or cubic segments in editor points, y growing downward. Each contour starts with
// MoveTo and is closed by ClosePath.
class IGlyphOutlineSink
{
public:
  virtual ~IGlyphOutlineSink() = default;
  virtual void MoveTo(float x, float y) = 0;
  virtual void LineTo(float x, float y) = 0;
  virtual void QuadTo(float cx, float cy, float x, float y) = 0;
  virtual void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
  virtual void ClosePath() = 0;
};

// Why data does not load as a font.
enum class EFontProblem
{
  kNone,
  kCutShort, // the table directory, or a table that it names, ends past the data
  kNotAFont
};

// A TrueType font read from a file, laid out and turned into outlines with stb_truetype, so
// that text can be filled as vector paths and stays crisp at any scale. Sizes are the em in
// points. Text is UTF-8; bytes that do not decode count as U+FFFD. Main thread.
class IFont
{
public:
  // Null when the file cannot be read, is not a font, or is cut short: stb_truetype reads the
  // table directory and the tables it names without looking, so they are checked to lie within
  // the data first. *pProblem, when given, says which.
  static std::unique_ptr<IFont> LoadFromFile(const char* path);
  static std::unique_ptr<IFont> LoadFromMemory(std::vector<unsigned char> data,
                                               EFontProblem* pProblem = nullptr);

  ~IFont();
  IFont(const IFont&) = delete;
  IFont& operator=(const IFont&) = delete;

  // Distances from the baseline to the top of the line (ascender, positive) and to its bottom
  // (descender, positive below the baseline) at the given size.
  float Ascender(float size) const;
  float Descender(float size) const;
  float LineHeight(float size) const { return Ascender(size) + Descender(size); }

  // Advance width of the text, kerning included.
  float MeasureWidth(const char* utf8, float size) const;

  // The outlines of the text set on a baseline starting at (x, baselineY).
  void AppendOutline(const char* utf8, float size, float x, float baselineY,
                     IGlyphOutlineSink& sink) const;

private:
  struct Impl;
  explicit IFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

} // namespace igraphics
} // namespace iplug
