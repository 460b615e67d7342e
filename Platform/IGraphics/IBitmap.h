#pragma once

#include <memory>
#include <string>

#include "APIBitmap.h"

namespace iplug
{
namespace igraphics
{

// An image as controls hold it: the decoded file, its size in points (pixels divided by the
// density of the file found, truncated), the number of frames and their direction, and the name
// it was loaded under. Frames are equal bands of the image, frame 1 at the top (or the left).
// A default-constructed bitmap is empty: no image, every size and the frame count 0.
class IBitmap
{
public:
  IBitmap() = default;

  IBitmap(std::shared_ptr<const APIBitmap> pAPIBitmap, int nFrames, bool framesAreHorizontal,
          const char* name)
      : mAPIBitmap(std::move(pAPIBitmap)), mN(nFrames < 1 ? 1 : nFrames),
        mFramesAreHorizontal(framesAreHorizontal), mName(name ? name : "")
  {
    if (mAPIBitmap)
    {
      mW = mAPIBitmap->PixelWidth() / mAPIBitmap->GetScale();
      mH = mAPIBitmap->PixelHeight() / mAPIBitmap->GetScale();
    }
    else
    {
      mN = 0;
    }
  }

  // Any thread (an IBitmap is a plain value).
  bool IsValid() const { return mAPIBitmap != nullptr; }
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }

  // Size of one frame in points, whole-number division of the image's size.
  int FrameWidth() const { return mN > 0 && mFramesAreHorizontal ? mW / mN : mW; }
  int FrameHeight() const { return mN > 0 && !mFramesAreHorizontal ? mH / mN : mH; }

  // Density of the file the image came from; 0 for an empty bitmap.
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 0; }
  const char* GetResourceName() const { return mName.c_str(); }
  const APIBitmap* GetAPIBitmap() const { return mAPIBitmap.get(); }

private:
  std::shared_ptr<const APIBitmap> mAPIBitmap;
  int mW = 0;
  int mH = 0;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

} // namespace igraphics
} // namespace iplug
