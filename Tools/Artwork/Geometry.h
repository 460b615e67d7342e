// Where everything sits on the panel and how big each image's frame is, in points of the
// 416 x 778 panel. The editor layout places the controls at these corners; the artwork must
// agree with it so that the background's labels, scales and recesses line up with the controls.
#pragma once

#include <array>
#include <cmath>

namespace artwork
{

struct Point
{
  double x;
  double y;
};

struct Size
{
  int w;
  int h;
};

constexpr Size kPanel{416, 778};

constexpr Size kKnobFrame{106, 106};
constexpr int kKnobFrames = 61;
constexpr Size kToggleFrame{60, 36};
constexpr Size kOversamplingFrame{212, 28};
constexpr Size kMeterFrame{286, 150};
constexpr Size kNeedleFrame{228, 110};
constexpr int kNeedleFrames = 61;

// Top-left corners of the controls.
constexpr Point kMeterAt{65, 45};
constexpr Point kNeedleAt{94, 75};
constexpr Point kOversamplingAt{102, 205};
constexpr Point kSidechainAt{178, 522};
constexpr Point kBypassAt{178, 697};

enum class Knob
{
  Threshold,
  Attack,
  Release,
  Ratio,
  Mix,
  Output
};

constexpr std::array<Knob, 6> kKnobs{Knob::Threshold, Knob::Attack, Knob::Release,
                                     Knob::Ratio,     Knob::Mix,    Knob::Output};

constexpr Point KnobAt(Knob k)
{
  switch (k)
  {
  case Knob::Threshold:
    return {58, 400};
  case Knob::Attack:
    return {58, 238};
  case Knob::Release:
    return {252, 238};
  case Knob::Ratio:
    return {252, 400};
  case Knob::Mix:
    return {58, 560};
  case Knob::Output:
    return {252, 560};
  }
  return {0, 0};
}

constexpr Point KnobCentre(Knob k)
{
  return {KnobAt(k).x + kKnobFrame.w / 2.0, KnobAt(k).y + kKnobFrame.h / 2.0};
}

// Knob travel: angles in degrees from twelve o'clock, clockwise positive.
constexpr double kKnobMinDeg = -135.0;
constexpr double kKnobMaxDeg = 135.0;

// The needle pivots at the bottom centre of its frame; on the meter face that is the point
// the scale is drawn around. The needle angle is linear in the meter value v (the linear gain
// the compressor applies): v = 0 at the left end, v = 1 (no gain reduction) at the right end.
constexpr Point kPivotInNeedle{kNeedleFrame.w / 2.0, double(kNeedleFrame.h)};
constexpr Point kPivotOnFace{kNeedleAt.x - kMeterAt.x + kPivotInNeedle.x,
                             kNeedleAt.y - kMeterAt.y + kPivotInNeedle.y};
static_assert(kPivotOnFace.x == 143.0 && kPivotOnFace.y == 140.0);
constexpr double kNeedleMinDeg = -55.0;
constexpr double kNeedleMaxDeg = 55.0;
constexpr double kNeedleLength = 103.0;
// Radius of the scale arc around the pivot; the major ticks run outward from it.
constexpr double kScaleRadius = 94.0;
// The black cover over the needle's pivot, shared by the face and the needle frames.
constexpr double kPivotCoverRadius = 19.0;

// The corner kept clear for the resize handle.
constexpr double kResizeCorner = 20.0;

// Controls may not overlap one another, except the needle over the meter face, and all of
// them must stay on the panel and off the resize corner.
struct Rect
{
  double x0, y0, x1, y1;
};

constexpr Rect RectOf(Point at, Size frame)
{
  return {at.x, at.y, at.x + frame.w, at.y + frame.h};
}

constexpr bool Overlap(Rect a, Rect b)
{
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

constexpr bool Inside(Rect inner, Rect outer)
{
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

constexpr bool LayoutFits()
{
  std::array<Rect, 4 + kKnobs.size()> controls{
      RectOf(kMeterAt, kMeterFrame), RectOf(kOversamplingAt, kOversamplingFrame),
      RectOf(kSidechainAt, kToggleFrame), RectOf(kBypassAt, kToggleFrame)};
  for (size_t k = 0; k < kKnobs.size(); ++k)
    controls[4 + k] = RectOf(KnobAt(kKnobs[k]), kKnobFrame);
  const Rect panel{0, 0, double(kPanel.w), double(kPanel.h)};
  const Rect corner{kPanel.w - kResizeCorner, kPanel.h - kResizeCorner, double(kPanel.w),
                    double(kPanel.h)};
  for (size_t i = 0; i < controls.size(); ++i)
  {
    if (!Inside(controls[i], panel) || Overlap(controls[i], corner))
      return false;
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (Overlap(controls[i], controls[j]))
        return false;
  }
  return Inside(RectOf(kNeedleAt, kNeedleFrame), RectOf(kMeterAt, kMeterFrame));
}
static_assert(LayoutFits(), "controls overlap, leave the panel or cover the resize corner");

constexpr double kPi = 3.14159265358979323846;
constexpr double Radians(double deg)
{
  return deg * kPi / 180.0;
}

inline double KnobAngle(double v)
{
  return Radians(kKnobMinDeg + v * (kKnobMaxDeg - kKnobMinDeg));
}
inline double NeedleAngle(double v)
{
  return Radians(kNeedleMinDeg + v * (kNeedleMaxDeg - kNeedleMinDeg));
}

// A point at angle a (radians from twelve o'clock, clockwise) and radius r around c.
inline Point Polar(Point c, double a, double r)
{
  return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

// Value shown by frame i (1-based) of an N-frame strip: the inverse of the editor's choice
// i = 1 + trunc(0.5 + v (N - 1)).
inline double FrameValue(int i, int n)
{
  return n > 1 ? double(i - 1) / double(n - 1) : 0.0;
}

// The frame an N-frame control shows for value v.
inline int FrameFor(double v, int n)
{
  if (n <= 1)
    return 1;
  const int i = 1 + int(0.5 + v * (n - 1));
  return i < 1 ? 1 : (i > n ? n : i);
}

} // namespace artwork
