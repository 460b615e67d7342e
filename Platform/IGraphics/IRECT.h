#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace iplug
{
namespace igraphics
{

// An axis-aligned rectangle in editor points: left, top, right, bottom, y growing downward.
// A rectangle without area is empty: it contains no point and intersects nothing. A plain value,
// usable on any thread.
struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  // A rectangle of the given size with its top-left corner at (x, y).
  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  float Area() const { return Empty() ? 0.f : W() * H(); }

  bool Empty() const { return !(W() > 0.f && H() > 0.f); }

  bool operator==(const IRECT& rhs) const
  {
    return L == rhs.L && T == rhs.T && R == rhs.R && B == rhs.B;
  }
  bool operator!=(const IRECT& rhs) const { return !(*this == rhs); }

  // Half-open: the left and top edges belong to the rectangle, the right and bottom do not, so
  // that two rectangles sharing an edge never both contain a point on it.
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

  bool Contains(const IRECT& rhs) const
  {
    return !Empty() && !rhs.Empty() && rhs.L >= L && rhs.R <= R && rhs.T >= T && rhs.B <= B;
  }

  bool Intersects(const IRECT& rhs) const
  {
    return !Empty() && !rhs.Empty() && rhs.L < R && L < rhs.R && rhs.T < B && T < rhs.B;
  }

  // The common area, or an empty rectangle when there is none.
  IRECT Intersect(const IRECT& rhs) const
  {
    if (!Intersects(rhs))
      return IRECT();
    return IRECT(std::max(L, rhs.L), std::max(T, rhs.T), std::min(R, rhs.R), std::min(B, rhs.B));
  }

  // The smallest rectangle holding both; an empty side does not count.
  IRECT Union(const IRECT& rhs) const
  {
    if (Empty())
      return rhs;
    if (rhs.Empty())
      return *this;
    return IRECT(std::min(L, rhs.L), std::min(T, rhs.T), std::max(R, rhs.R), std::max(B, rhs.B));
  }

  // Grows by padding on every side (shrinks for a negative padding).
  IRECT GetPadded(float padding) const
  {
    return IRECT(L - padding, T - padding, R + padding, B + padding);
  }

  // Grows each side by its own padding (shrinks it for a negative one).
  IRECT GetPadded(float padL, float padT, float padR, float padB) const
  {
    return IRECT(L - padL, T - padT, R + padR, B + padB);
  }

  IRECT GetScaled(float scale) const { return IRECT(L * scale, T * scale, R * scale, B * scale); }

  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }

  // A rectangle of size w x h centred on this one's middle.
  IRECT GetCentredInside(float w, float h) const
  {
    const float l = MW() - 0.5f * w;
    const float t = MH() - 0.5f * h;
    return IRECT(l, t, l + w, t + h);
  }

  // The smallest rectangle on whole pixels of the given density that holds this one.
  IRECT GetPixelAligned(float scale) const
  {
    return IRECT(std::floor(L * scale) / scale, std::floor(T * scale) / scale,
                 std::ceil(R * scale) / scale, std::ceil(B * scale) / scale);
  }
};

// The areas to redraw on one tick. Main thread.
class IRECTList
{
public:
  // Empty rectangles are dropped: they hold nothing to draw.
  void Add(const IRECT& rect)
  {
    if (!rect.Empty())
      mRects.push_back(rect);
  }
  void Clear() { mRects.clear(); }
  int Size() const { return static_cast<int>(mRects.size()); }
  const IRECT& Get(int i) const { return mRects[static_cast<size_t>(i)]; }

  bool Intersects(const IRECT& rect) const
  {
    return std::any_of(mRects.begin(), mRects.end(),
                       [&](const IRECT& r) { return r.Intersects(rect); });
  }

  IRECT Bounds() const
  {
    IRECT bounds;
    for (const IRECT& r : mRects)
      bounds = bounds.Union(r);
    return bounds;
  }

  std::vector<IRECT>::const_iterator begin() const { return mRects.begin(); }
  std::vector<IRECT>::const_iterator end() const { return mRects.end(); }

private:
  std::vector<IRECT> mRects;
};

} // namespace igraphics
} // namespace iplug
