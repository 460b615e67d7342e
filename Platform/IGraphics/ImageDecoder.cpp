/*
 * Loads an image as 8-bit RGBA, multiplies each colour by its alpha and packs every pixel into one
 * 32-bit word for an APIBitmap.
 */
#include "ImageDecoder.h"

#include <cstdint>
#include <vector>

#include <stb_image.h>

namespace iplug
{
namespace igraphics
{

namespace
{

// Adding 127 rounds to nearest: c = 1 gives 0 at a = 127 (254 / 255) but 1 at a = 128 (255 / 255).
uint32_t Premultiply(uint32_t c, uint32_t a)
{
  return (c * a + 127) / 255;
}

} // namespace

std::shared_ptr<const APIBitmap> DecodeImageFile(const char* path, int scale, std::string* pProblem)
{
  if (!path || !*path || scale < 1)
    return nullptr;
  int w = 0;
  int h = 0;
  int channels = 0;
  // The last argument forces four channels whatever the file holds; the loop's 4 * i step relies
  // on it.
  unsigned char* rgba = stbi_load(path, &w, &h, &channels, 4);
  if (!rgba)
  {
    if (pProblem)
      *pProblem = stbi_failure_reason() ? stbi_failure_reason() : "unknown";
    return nullptr;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < pixels.size(); i++)
  {
    const unsigned char* p = rgba + 4 * i;
    const uint32_t a = p[3];
    pixels[i] = (a << 24) | (Premultiply(p[0], a) << 16) | (Premultiply(p[1], a) << 8) |
                Premultiply(p[2], a);
  }
  stbi_image_free(rgba);
  return std::make_shared<const APIBitmap>(w, h, scale, std::move(pixels));
}

} // namespace igraphics
} // namespace iplug
