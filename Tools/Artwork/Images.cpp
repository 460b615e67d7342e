/*
 * Ties each image name to its frame size, frame count and painter, and derives the file name for a
 * pixel scale.
 */
#include "Artwork.h"

#include <cstdio>

namespace artwork
{

const std::vector<ImageInfo>& Images()
{
  // Built on the first call and then shared, so the returned reference stays valid.
  static const std::vector<ImageInfo> images{
      {"BG.png", kPanel, 1, PaintBackground},
      {"KNOB.png", kKnobFrame, kKnobFrames, PaintKnob},
      {"SW.png", kToggleFrame, 2, PaintToggle},
      {"OVER.png", kOversamplingFrame, 2, PaintOversampling},
      {"VU.png", kMeterFrame, 2, PaintMeterFace},
      {"NEEDLE.png", kNeedleFrame, kNeedleFrames, PaintNeedle},
  };
  return images;
}

std::string FileName(const ImageInfo& info, int scale)
{
  const std::string name = info.name;
  if (scale == 1)
    return name;
  // The name must contain a dot, since substr throws on npos.
  const auto dot = name.rfind('.');
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s@%dx%s", name.substr(0, dot).c_str(), scale,
                name.substr(dot).c_str());
  return buf;
}

} // namespace artwork
