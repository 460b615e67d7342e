#pragma once

#include <memory>
#include <string>

#include "APIBitmap.h"

namespace iplug
{
namespace igraphics
{

// Decodes a PNG or JPEG file with stb_image into premultiplied ARGB pixels, tagged with the
// display density of the file. Null when the path or scale is unusable, or when the file cannot be
// read or decoded; then *pProblem, when given, holds stb_image's reason. Main thread.
std::shared_ptr<const APIBitmap> DecodeImageFile(const char* path, int scale,
                                                 std::string* pProblem = nullptr);

} // namespace igraphics
} // namespace iplug
