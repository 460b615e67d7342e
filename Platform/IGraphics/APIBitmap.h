#pragma once

#include <cstdint>
#include <vector>

namespace iplug
{
namespace igraphics
{

// A decoded image file: pixels in premultiplied 32-bit ARGB, native byte order, rows packed
// (the layout cairo's ARGB32 image surfaces use), and the display density of the file it came
// from (1 for "X.png", 2 for "X@2x.png"). Immutable once made; shared by every IBitmap that
// shows it through the graphics context's image cache.
class APIBitmap
{
public:
  APIBitmap(int pixelWidth, int pixelHeight, int scale, std::vector<uint32_t> pixels)
      : mWidth(pixelWidth), mHeight(pixelHeight), mScale(scale), mPixels(std::move(pixels))
  {
  }

  // Any thread.
  int PixelWidth() const { return mWidth; }
  int PixelHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  const uint32_t* Pixels() const { return mPixels.data(); }
  int StrideBytes() const { return mWidth * 4; }

private:
  int mWidth;
  int mHeight;
  int mScale;
  std::vector<uint32_t> mPixels;
};

} // namespace igraphics
} // namespace iplug
