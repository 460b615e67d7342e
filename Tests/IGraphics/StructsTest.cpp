/*
 * Checks the small value types that drawing code passes around: rectangles, colours, the default
 * text style, bitmap handles and the choice of a bitmap frame for a value. The tests build their
 * inputs in memory and compare results exactly, so no window or drawing surface is involved. Where
 * many inputs share one rule, a table of cases is walked in a loop and the inputs are streamed
 * into the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IBitmapBase.h"
#include "IGraphicsStructs.h"

using namespace iplug::igraphics;

TEST(IRECTTest, ContainsIsHalfOpenAndEmptyContainsNothing)
{
  struct Case
  {
    IRECT r;
    float x, y;
    bool inside;
  };
  // Left and top edges count as inside, right and bottom as outside. The last row has zero width:
  // x = 5 meets x >= 5 but cannot meet x < 5.
  const Case cases[] = {
      {IRECT(10, 20, 30, 40), 10, 20, true},     {IRECT(10, 20, 30, 40), 29.9f, 39.9f, true},
      {IRECT(10, 20, 30, 40), 30, 25, false},    {IRECT(10, 20, 30, 40), 15, 40, false},
      {IRECT(10, 20, 30, 40), 9.99f, 25, false}, {IRECT(5, 5, 5, 9), 5, 6, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(IRECTTest, IntersectionUnionAndPadding)
{
  const IRECT a(0, 0, 10, 10);
  EXPECT_TRUE(a.Intersects(IRECT(9, 9, 20, 20)));
  EXPECT_FALSE(a.Intersects(IRECT(10, 0, 20, 10))) << "sharing an edge is no overlap";
  EXPECT_FALSE(a.Intersects(IRECT()));
  EXPECT_EQ(a.Intersect(IRECT(5, -5, 15, 5)), IRECT(5, 0, 10, 5));
  EXPECT_TRUE(a.Intersect(IRECT(20, 20, 30, 30)).Empty());
  EXPECT_EQ(a.Union(IRECT(20, 5, 30, 30)), IRECT(0, 0, 30, 30));
  EXPECT_EQ(IRECT().Union(a), a) << "an empty side does not stretch the union to the origin";
  EXPECT_EQ(a.GetPadded(10), IRECT(-10, -10, 20, 20));
  // Negative padding shrinks. The left edge moves from 0 to 5 and the right from 10 to 5, which
  // leaves a rectangle of no width.
  EXPECT_EQ(a.GetPadded(-5, 0, -5, 0), IRECT(5, 0, 5, 10));
  EXPECT_EQ(a.GetCentredInside(4, 2), IRECT(3, 4, 7, 6));
  // At scale 2 the left and top round down and the right and bottom round up: 0.6 * 2 = 1.2
  // becomes 1, so 0.5, and 1.2 * 2 = 2.4 becomes 3, so 1.5.
  EXPECT_EQ(IRECT(0.3f, 0.6f, 1.2f, 1.4f).GetPixelAligned(2.f), IRECT(0, 0.5f, 1.5f, 1.5f));
}

TEST(IColorTest, NamedColoursAndDefaultText)
{
  EXPECT_EQ(COLOR_TRANSLUCENT, IColor(10, 0, 0, 0));
  EXPECT_EQ(COLOR_BLACK, IColor(255, 0, 0, 0));
  EXPECT_EQ(COLOR_WHITE, IColor(255, 255, 255, 255));
  // 0.5 * 255 is 127.5, which must round up, not truncate to 127.
  EXPECT_EQ(COLOR_WHITE.WithOpacity(0.5f).A, 128);
  EXPECT_STREQ(DEFAULT_TEXT.mFont, "Roboto-Regular");
  EXPECT_EQ(DEFAULT_TEXT.mSize, 14.f);
  EXPECT_EQ(DEFAULT_TEXT.mFGColor, COLOR_BLACK);
  EXPECT_EQ(DEFAULT_TEXT.mAlign, EAlign::Center);
  EXPECT_EQ(DEFAULT_TEXT.mVAlign, EVAlign::Middle);
  EXPECT_EQ(DEFAULT_TEXT.mAngle, 0.f);
  EXPECT_EQ(static_cast<int>(EDirection::Vertical), 0);
  EXPECT_EQ(static_cast<int>(EUIResizerMode::Scale), 0);
  EXPECT_EQ(static_cast<int>(EBlend::Default), 0);
}

TEST(IBitmapTest, SizesInPointsAndFrames)
{
  // 61 frames of 3 x 5 pixels at density 2, stacked vertically: 1 x 152 points (truncated).
  auto api = std::make_shared<const APIBitmap>(3, 305, 2, std::vector<uint32_t>(3 * 305));
  const IBitmap b(api, 61, false, "KNOB.png");
  EXPECT_EQ(b.W(), 1);
  EXPECT_EQ(b.H(), 152);
  EXPECT_EQ(b.FrameWidth(), 1);
  EXPECT_EQ(b.FrameHeight(), 2);
  EXPECT_EQ(b.GetScale(), 2);
  EXPECT_STREQ(b.GetResourceName(), "KNOB.png");

  const IBitmap empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.W() + empty.H() + empty.N() + empty.FrameWidth() + empty.FrameHeight(), 0);
}

TEST(IBitmapBaseTest, FrameForValue)
{
  struct Case
  {
    double v;
    int n;
    int frame;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Frames count from 1, and the value is spread over n - 1 steps and rounded: 0.25 of 61 gives 1
  // + 15 = 16. Values outside 0 to 1 are clamped, and NaN falls to the first frame.
  const Case cases[] = {
      {0.0, 61, 1},   {0.5, 61, 31}, {1.0, 61, 61}, {1.5, 61, 61}, {-0.3, 61, 1}, {nan, 61, 1},
      {0.25, 61, 16}, {0.49, 2, 1},  {0.5, 2, 2},   {1.0, 2, 2},   {0.7, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IBitmapBase::FrameForValue(c.v, c.n), c.frame) << c.v << " of " << c.n;
}
