#include "DoubleClickDetector.h"

#include <cstdlib>

namespace iplug
{
namespace igraphics
{

bool DoubleClickDetector::OnPress(uint32_t timeMs, int x, int y)
{
  // Unsigned subtraction, so that the server clock's wrap-around costs nothing.
  const bool isDouble = mHasPress && timeMs - mTimeMs <= kMaxIntervalMs &&
                        std::abs(x - mX) <= kMaxDistancePx && std::abs(y - mY) <= kMaxDistancePx;
  mHasPress = !isDouble;
  mTimeMs = timeMs;
  mX = x;
  mY = y;
  return isDouble;
}

} // namespace igraphics
} // namespace iplug
