#pragma once

#include <cstdint>

namespace iplug
{
namespace igraphics
{

// X11 reports every press alone, with no click count, so a double-click is told by time and
// distance: a press that follows the previous one within kMaxIntervalMs and kMaxDistancePx (in
// each direction) is the second click. The click after a double-click starts a new pair, so a
// triple click is a double-click and a single one. Main thread.
class DoubleClickDetector
{
public:
  static constexpr uint32_t kMaxIntervalMs = 400;
  static constexpr int kMaxDistancePx = 4;

  // Main thread. A press at server time timeMs (milliseconds, wrapping at 2^32) and window pixel
  // (x, y). True when it completes a double-click.
  bool OnPress(uint32_t timeMs, int x, int y);
  // Main thread. Forgets the last press (another button was pressed, or the pointer left).
  void Reset() { mHasPress = false; }

private:
  bool mHasPress = false;
  uint32_t mTimeMs = 0;
  int mX = 0;
  int mY = 0;
};

} // namespace igraphics
} // namespace iplug
