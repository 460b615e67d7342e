/*
 * Turns the editor's drawing calls into cairo calls on one back buffer. DrawResize makes the
 * surface and its context and sets the matrix from points to pixels, which the drawing methods
 * rely on. A frame runs from BeginFrame, which clips to the areas to redraw and clears them, to
 * EndFrame, which drops that clip, with PushClip and PopClip nested in between. Shapes and text
 * build the context's single current path, take their colour through SetSource and fill it.
 * Measuring and drawing text share the same two box helpers, so both agree on where a text lies.
 */
#include "IGraphicsCairo.h"

#include <algorithm>
#include <cmath>

#include "IPlugUtilities.h"

namespace iplug
{
namespace igraphics
{

namespace
{

constexpr const char* kFallbackFace = "sans-serif";

// Angles come in with 0 at twelve o'clock, while cairo counts from three o'clock, clockwise as y
// points down. So 0 becomes -pi/2, 90 becomes 0 and 180 becomes pi/2.
double ToRadians(float degreesFromTwelve)
{
  return (static_cast<double>(degreesFromTwelve) - 90.0) * M_PI / 180.0;
}

// Turns font outlines into the current cairo path.
class CairoOutlineSink : public IGlyphOutlineSink
{
public:
  explicit CairoOutlineSink(cairo_t* cr) : mContext(cr) {}

  void MoveTo(float x, float y) override { cairo_move_to(mContext, x, y); }
  void LineTo(float x, float y) override { cairo_line_to(mContext, x, y); }
  void QuadTo(float cx, float cy, float x, float y) override
  {
    // A quadratic segment is the cubic whose control points lie 2/3 of the way to its own.
    double x0 = 0.0;
    double y0 = 0.0;
    // The segment starts at the current point, which the caller doesn't pass. In one dimension, a
    // start of 0, control 3 and end 6 give cubic controls 2 and 4.
    cairo_get_current_point(mContext, &x0, &y0);
    cairo_curve_to(mContext, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
  }
  void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override
  {
    cairo_curve_to(mContext, c1x, c1y, c2x, c2y, x, y);
  }
  void ClosePath() override { cairo_close_path(mContext); }

private:
  // Borrowed: the sink neither references nor destroys it, so the context must outlive the sink.
  cairo_t* mContext;
};

} // namespace

IGraphicsCairo::IGraphicsCairo(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale)
{
  mMeasureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  mMeasureContext = cairo_create(mMeasureSurface);
  // A virtual call in a constructor runs this class's version, so a derived platform's override
  // isn't reached here.
  DrawResize();
}

IGraphicsCairo::~IGraphicsCairo()
{
  cairo_destroy(mContext);
  cairo_surface_destroy(mSurface);
  cairo_destroy(mMeasureContext);
  cairo_surface_destroy(mMeasureSurface);
}

int IGraphicsCairo::SurfacePixelWidth() const
{
  return mSurface ? cairo_image_surface_get_width(mSurface) : 0;
}

int IGraphicsCairo::SurfacePixelHeight() const
{
  return mSurface ? cairo_image_surface_get_height(mSurface) : 0;
}

void IGraphicsCairo::DrawResize()
{
  const float scale = GetTotalScale();
  // 300 points at scale 1.5 give 450 pixels. The lower limit of 1 keeps the surface from having no
  // pixels when a side rounds to 0.
  const int pw = std::max(1, RoundToInt(static_cast<float>(Width()) * scale));
  const int ph = std::max(1, RoundToInt(static_cast<float>(Height()) * scale));
  // The scale can change while the pixel size stays: 100 points at 1.5 and 150 points at 1 are
  // both 150 pixels. The surface and its content are kept then, but the matrix is rebuilt from
  // identity, because cairo_scale multiplies onto what is there.
  if (mSurface && pw == SurfacePixelWidth() && ph == SurfacePixelHeight())
  {
    cairo_identity_matrix(mContext);
    cairo_scale(mContext, scale, scale);
    return;
  }
  // Both are null on the first call, which cairo's destroy functions accept. A pointer got earlier
  // from GetSurface doesn't stay valid past this point unless its holder took a reference.
  cairo_destroy(mContext);
  cairo_surface_destroy(mSurface);
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  mContext = cairo_create(mSurface);
  cairo_scale(mContext, scale, scale);
}

bool IGraphicsCairo::SavePNG(const char* path) const
{
  if (!mSurface || !path)
    return false;
  cairo_surface_flush(mSurface);
  return cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}

void IGraphicsCairo::BeginFrame(const IRECTList& areas)
{
  cairo_save(mContext);
  cairo_new_path(mContext);
  // All rectangles go into one path, so the clip is their union. An empty list clips everything
  // away and the frame draws nothing.
  for (const IRECT& r : areas)
    cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  cairo_clip(mContext);
  // Clearing makes the clipped areas transparent and leaves the rest of the buffer as the last
  // frame left it. The operator must go back to OVER, or later drawing would erase too.
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_paint(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
}

void IGraphicsCairo::EndFrame()
{
  cairo_restore(mContext);
  cairo_surface_flush(mSurface);
}

void IGraphicsCairo::PushClip(const IRECT& bounds)
{
  // The new clip intersects the one in force, and the saved state lets PopClip bring the old one
  // back, so the calls must pair up. The current path isn't part of the saved state: one being
  // built is lost here.
  cairo_save(mContext);
  cairo_new_path(mContext);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_clip(mContext);
}

void IGraphicsCairo::PopClip()
{
  cairo_restore(mContext);
}

void IGraphicsCairo::SetSource(const IColor& color, const IBlend* pBlend)
{
  // The weight scales alpha only, as cairo takes the colour unpremultiplied. Alpha 128 at weight
  // 0.5 gives about 0.25.
  const double weight = pBlend ? std::clamp(pBlend->mWeight, 0.f, 1.f) : 1.0;
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(mContext, color.R / 255.0, color.G / 255.0, color.B / 255.0,
                        color.A / 255.0 * weight);
}

void IGraphicsCairo::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                                const IBlend* pBlend)
{
  const APIBitmap* pAPIBitmap = bitmap.GetAPIBitmap();
  if (!pAPIBitmap || bounds.Empty())
    return;

  const int s = pAPIBitmap->GetScale();
  const int pw = pAPIBitmap->PixelWidth();
  const int ph = pAPIBitmap->PixelHeight();
  // Source offsets are in points and the bitmap holds s pixels per point: at scale 2, an offset of
  // 10 starts at pixel 20. Clamping keeps the frame's corner inside the bitmap, and the size is
  // then cut to the pixels that remain.
  const int sx = std::clamp(srcX * s, 0, pw);
  const int sy = std::clamp(srcY * s, 0, ph);
  const int sw = std::min(RoundToInt(bounds.W() * s), pw - sx);
  const int sh = std::min(RoundToInt(bounds.H() * s), ph - sy);
  if (sw <= 0 || sh <= 0)
    return;

  // cairo only reads from a source surface, so the shared pixels stay untouched.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pAPIBitmap->Pixels()));
  cairo_surface_t* image = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pw, ph,
                                                               pAPIBitmap->StrideBytes());
  // The frame alone, padded at its edges, so that filtering never bleeds in a neighbour frame.
  cairo_surface_t* frame = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);

  cairo_save(mContext);
  cairo_new_path(mContext);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_clip(mContext);
  cairo_translate(mContext, bounds.L, bounds.T);
  // One bitmap pixel now covers 1/s points, so a 200 pixel frame at scale 2 spans 100 points.
  cairo_scale(mContext, 1.0 / s, 1.0 / s);
  cairo_set_source_surface(mContext, frame, 0, 0);
  // Filter and extend belong to the source pattern, so they can be set only after the source is in
  // place.
  cairo_pattern_t* pattern = cairo_get_source(mContext);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(mContext, pBlend ? std::clamp(pBlend->mWeight, 0.f, 1.f) : 1.0);
  cairo_restore(mContext);

  // The image surface uses the bitmap's pixels without copying them. The restore above has already
  // dropped the context's hold on the frame, so no reference made here outlasts the call.
  cairo_surface_destroy(frame);
  cairo_surface_destroy(image);
}

void IGraphicsCairo::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend)
{
  cairo_new_path(mContext);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  SetSource(color, pBlend);
  cairo_fill(mContext);
}

void IGraphicsCairo::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                                   const IBlend* pBlend)
{
  // The radius is at most half the shorter side: 15 on a 40 by 20 box becomes 10, which makes the
  // short ends half circles.
  const float r = std::clamp(cornerRadius, 0.f, 0.5f * std::min(bounds.W(), bounds.H()));
  cairo_new_path(mContext);
  // cairo_arc joins each arc to the previous point with a straight line, which draws the edges.
  // The corners must therefore follow in clockwise order, from top right to top left.
  cairo_arc(mContext, bounds.R - r, bounds.T + r, r, -M_PI / 2.0, 0.0);
  cairo_arc(mContext, bounds.R - r, bounds.B - r, r, 0.0, M_PI / 2.0);
  cairo_arc(mContext, bounds.L + r, bounds.B - r, r, M_PI / 2.0, M_PI);
  cairo_arc(mContext, bounds.L + r, bounds.T + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(mContext);
  SetSource(color, pBlend);
  cairo_fill(mContext);
}

void IGraphicsCairo::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2,
                                  float x3, float y3, const IBlend* pBlend)
{
  cairo_new_path(mContext);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  SetSource(color, pBlend);
  cairo_fill(mContext);
}

void IGraphicsCairo::PathClear()
{
  cairo_new_path(mContext);
}

void IGraphicsCairo::PathMoveTo(float x, float y)
{
  cairo_move_to(mContext, x, y);
}

void IGraphicsCairo::PathLineTo(float x, float y)
{
  cairo_line_to(mContext, x, y);
}

void IGraphicsCairo::PathArc(float cx, float cy, float r, float a1, float a2)
{
  // The arc runs clockwise: cairo raises an end angle below the start by full turns. From 270 to
  // 90 it goes from nine o'clock over twelve to three.
  cairo_arc(mContext, cx, cy, r, ToRadians(a1), ToRadians(a2));
}

void IGraphicsCairo::PathClose()
{
  cairo_close_path(mContext);
}

void IGraphicsCairo::PathFill(const IColor& color, const IBlend* pBlend, bool preserve)
{
  SetSource(color, pBlend);
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_WINDING);
  if (preserve)
    cairo_fill_preserve(mContext);
  else
    cairo_fill(mContext);
}

void IGraphicsCairo::PathStroke(const IColor& color, float thickness, const IBlend* pBlend,
                                bool preserve)
{
  SetSource(color, pBlend);
  // The width is in points and goes through the matrix, so 1 becomes 2 pixels at scale 2.
  cairo_set_line_width(mContext, thickness);
  cairo_set_line_join(mContext, CAIRO_LINE_JOIN_ROUND);
  if (preserve)
    cairo_stroke_preserve(mContext);
  else
    cairo_stroke(mContext);
}

IGraphicsCairo::TextBox IGraphicsCairo::MeasureTextBox(const IText& text, const char* str) const
{
  TextBox box;
  if (const IFont* pFont = GetFont(text.mFont))
  {
    box.w = pFont->MeasureWidth(str, text.mSize);
    box.ascender = pFont->Ascender(text.mSize);
    box.h = pFont->LineHeight(text.mSize);
    return box;
  }
  // Using the separate context leaves the drawing context's font alone, and its unscaled matrix
  // gives sizes in points.
  cairo_select_font_face(mMeasureContext, kFallbackFace, CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(mMeasureContext, text.mSize);
  cairo_font_extents_t fontExtents;
  cairo_font_extents(mMeasureContext, &fontExtents);
  cairo_text_extents_t textExtents;
  cairo_text_extents(mMeasureContext, str, &textExtents);
  // The advance counts trailing spaces, which the inked width would leave out.
  box.w = static_cast<float>(textExtents.x_advance);
  box.ascender = static_cast<float>(fontExtents.ascent);
  box.h = static_cast<float>(fontExtents.ascent + fontExtents.descent);
  return box;
}

IRECT IGraphicsCairo::PlaceTextBox(const IText& text, const TextBox& box, const IRECT& bounds)
{
  // In bounds from 0 to 100, a box 40 wide starts at 0, 30 or 60. One 120 wide, centred, starts at
  // -10: text may overhang, as nothing is shrunk or clipped.
  float x = bounds.L;
  if (text.mAlign == EAlign::Center)
    x = bounds.MW() - 0.5f * box.w;
  else if (text.mAlign == EAlign::Far)
    x = bounds.R - box.w;
  float y = bounds.T;
  if (text.mVAlign == EVAlign::Middle)
    y = bounds.MH() - 0.5f * box.h;
  else if (text.mVAlign == EVAlign::Bottom)
    y = bounds.B - box.h;
  return IRECT::MakeXYWH(x, y, box.w, box.h);
}

float IGraphicsCairo::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  const TextBox box = MeasureTextBox(text, str ? str : "");
  // The bounds are input and output: empty ones receive the size at the origin, others are the
  // area to align in. Reusing the result for a second call aligns within the first text's box.
  bounds = bounds.Empty() ? IRECT(0.f, 0.f, box.w, box.h) : PlaceTextBox(text, box, bounds);
  return box.w;
}

void IGraphicsCairo::DrawText(const IText& text, const char* str, const IRECT& bounds,
                              const IBlend* pBlend)
{
  if (!str || !*str)
    return;
  const TextBox box = MeasureTextBox(text, str);
  const IRECT placed = PlaceTextBox(text, box, bounds);
  // With y pointing down, a top of 10 and an ascender of 12 put the baseline at 22.
  const float baseline = placed.T + box.ascender;

  cairo_save(mContext);
  if (text.mAngle != 0.f)
  {
    // The last transform applies first to the points: the box's centre moves to the origin, turns
    // clockwise for positive angles, and moves back.
    cairo_translate(mContext, placed.MW(), placed.MH());
    cairo_rotate(mContext, text.mAngle * M_PI / 180.0);
    cairo_translate(mContext, -placed.MW(), -placed.MH());
  }
  cairo_new_path(mContext);
  if (const IFont* pFont = GetFont(text.mFont))
  {
    CairoOutlineSink sink(mContext);
    pFont->AppendOutline(str, text.mSize, placed.L, baseline, sink);
  }
  else
  {
    cairo_select_font_face(mContext, kFallbackFace, CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(mContext, text.mSize);
    cairo_move_to(mContext, placed.L, baseline);
    cairo_text_path(mContext, str);
  }
  SetSource(text.mFGColor, pBlend);
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_WINDING);
  cairo_fill(mContext);
  // Undoes the rotation, colour and fallback font together, so they don't leak into later drawing.
  cairo_restore(mContext);
}

} // namespace igraphics
} // namespace iplug
