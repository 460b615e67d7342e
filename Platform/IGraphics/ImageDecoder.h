#pragma once

#include <memory>

#include "APIBitmap.h"

namespace iplug
{
namespace igraphics
{

// Decodes a PNG or JPEG file with stb_image into premultiplied ARGB pixels, tagged with the
// display density of the file. Null when the file cannot be read or decoded. Main thread.
std::shared_ptr<const APIBitmap> DecodeImageFile(const char* path, int scale);

} // namespace igraphics
} // namespace iplug
