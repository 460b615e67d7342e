#pragma once

#include <cairo.h>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

// The drawing back end: draws with cairo into a back buffer, an ARGB32 image surface of the
// window's pixel size (editor points times draw scale times screen scale), in editor points.
// Text is filled as vector outlines from the fonts loaded with LoadFont; a font name that was
// never loaded falls back to cairo's own sans-serif face, so text still shows. A platform derives
// from it, presents the back buffer in its window and implements the platform hooks. Main
// thread.
class IGraphicsCairo : public IGraphics
{
public:
  IGraphicsCairo(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphicsCairo() override;

  using IGraphics::DrawBitmap;
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                  const IBlend* pBlend = nullptr) override;
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr) override;
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                     const IBlend* pBlend = nullptr) override;
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* pBlend = nullptr) override;

  void PathClear() override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathArc(float cx, float cy, float r, float a1, float a2) override;
  void PathClose() override;
  void PathFill(const IColor& color, const IBlend* pBlend = nullptr,
                bool preserve = false) override;
  void PathStroke(const IColor& color, float thickness, const IBlend* pBlend = nullptr,
                  bool preserve = false) override;

  void DrawText(const IText& text, const char* str, const IRECT& bounds,
                const IBlend* pBlend = nullptr) override;
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const override;

  // Main thread. The back buffer, for the platform to present and for tools and tests to read;
  // flushed after every frame.
  cairo_surface_t* GetSurface() const { return mSurface; }
  int SurfacePixelWidth() const;
  int SurfacePixelHeight() const;
  // Main thread. Writes the back buffer as a PNG file; false on failure.
  bool SavePNG(const char* path) const;

protected:
  void BeginFrame(const IRECTList& areas) override;
  void EndFrame() override;
  void PushClip(const IRECT& bounds) override;
  void PopClip() override;
  void DrawResize() override;

private:
  // Width and height of a text's box, and the distance from its top to the baseline.
  struct TextBox
  {
    float w = 0.f;
    float h = 0.f;
    float ascender = 0.f;
  };
  TextBox MeasureTextBox(const IText& text, const char* str) const;
  static IRECT PlaceTextBox(const IText& text, const TextBox& box, const IRECT& bounds);
  void SetSource(const IColor& color, const IBlend* pBlend);

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;
  // For measuring text with the fallback face outside drawing.
  cairo_surface_t* mMeasureSurface = nullptr;
  cairo_t* mMeasureContext = nullptr;
};

} // namespace igraphics
} // namespace iplug
