/*
 * Reads the finished image strips back from disk, either to compare their pixel sizes with the
 * image table or to assemble them into a picture of the whole panel. Both jobs walk Images() and
 * open each PNG through Load. For the picture, each control's value is turned into a frame number,
 * and Place copies that band of the strip onto a panel surface, back to front. The chosen view is
 * then cropped from the panel, magnified and written out. Positions arrive in points and are
 * multiplied by the scale, so the strips are copied pixel for pixel.
 */
#include "Preview.h"

#include "Artwork.h"

#include <cairo.h>

#include <cstdio>
#include <map>

namespace artwork
{
namespace
{

// The caller owns the returned surface and must destroy it; null means the file could not be read
// and the message is already printed.
cairo_surface_t* Load(const std::string& dir, const ImageInfo& info, int scale)
{
  const std::string path = dir + "/" + FileName(info, scale);
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // tested.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
  {
    std::fprintf(stderr, "tovrel_artwork: cannot read %s\n", path.c_str());
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Draws frame `frame` of an image with its top-left corner at `at` (points), as a bitmap
// control does: one band of the strip, unscaled, in device pixels.
void Place(cairo_t* cr, cairo_surface_t* img, const ImageInfo& info, int frame, Point at, int scale)
{
  const double x = at.x * scale;
  const double y = at.y * scale;
  const double fw = double(info.frame.w * scale);
  const double fh = double(info.frame.h * scale);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, fw, fh);
  cairo_clip(cr);
  // Frames count from 1 and are stacked downward, so the strip is shifted up by the bands before
  // the wanted one: with 100-pixel frames, frame 3 moves it up 200. The clip hides the
  // neighbouring bands.
  cairo_set_source_surface(cr, img, x, y - (frame - 1) * fh);
  cairo_paint(cr);
  cairo_restore(cr);
}

} // namespace

bool CheckImages(const std::string& dir, int scale)
{
  bool ok = true;
  for (const auto& info : Images())
  {
    cairo_surface_t* s = Load(dir, info, scale);
    if (!s)
    {
      ok = false;
      // Carries on with the next image, so one run reports every bad file.
      continue;
    }
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int fw = info.frame.w * scale;
    const int fh = info.frame.h * scale;
    if (w != fw || h != fh * info.frames)
    {
      std::fprintf(stderr, "tovrel_artwork: %s is %d x %d, expected %d x %d (%d frames of %d)\n",
                   FileName(info, scale).c_str(), w, h, fw, fh * info.frames, info.frames, fh);
      ok = false;
    }
    cairo_surface_destroy(s);
  }
  return ok;
}

bool WritePreview(const std::string& dir, int scale, const PanelState& state,
                  const PreviewView& view, const std::string& out)
{
  std::map<std::string, cairo_surface_t*> img;
  std::map<std::string, const ImageInfo*> info;
  for (const auto& s : Images())
  {
    cairo_surface_t* surface = Load(dir, s, scale);
    if (!surface)
    {
      // The map holds raw pointers and frees nothing itself, so the strips loaded so far are
      // released here.
      for (auto& [name, loaded] : img)
        cairo_surface_destroy(loaded);
      return false;
    }
    img[s.name] = surface;
    // Points into the table Images() returns, which must stay alive while the panel is composed.
    info[s.name] = &s;
  }

  cairo_surface_t* panel =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPanel.w * scale, kPanel.h * scale);
  cairo_t* cr = cairo_create(panel);
  auto place = [&](const char* name, double v, Point at)
  {
    // The name must be in the image table: operator[] would add a null pointer for an unknown one,
    // and it is dereferenced here.
    const ImageInfo& s = *info[name];
    Place(cr, img[name], s, FrameFor(v, s.frames), at, scale);
  };

  // The editor's list order: background, meter face, knobs, switches, needle.
  place("BG.png", 0.0, {0, 0});
  place("VU.png", state.processing ? 1.0 : 0.0, kMeterAt);
  // state.knobs holds six values, so kKnobs must not grow past that without it.
  for (size_t k = 0; k < kKnobs.size(); ++k)
    place("KNOB.png", state.knobs[k], KnobAt(kKnobs[k]));
  place("SW.png", state.processing ? 1.0 : 0.0, kBypassAt);
  place("SW.png", state.sidechain ? 1.0 : 0.0, kSidechainAt);
  place("OVER.png", state.oversampling ? 1.0 : 0.0, kOversamplingAt);
  place("NEEDLE.png", state.needle, kNeedleAt);

  // The resize handle's triangle, as the editor draws it at rest.
  const double c = kResizeCorner * scale;
  const double w = kPanel.w * scale;
  const double h = kPanel.h * scale;
  cairo_move_to(cr, w, h - c);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, w - c, h);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 10.0 / 255.0);
  cairo_fill(cr);

  cairo_destroy(cr);

  const int m = view.magnify < 1 ? 1 : view.magnify;
  // Cuts to whole panel pixels before magnifying, so each one becomes a full m by m block: a width
  // of 33.5 at magnification 3 gives 99, not 100.
  const int ow = int(view.w * scale) * m;
  const int oh = int(view.h * scale) * m;
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
  cairo_t* sc = cairo_create(shot);
  cairo_scale(sc, m, m);
  cairo_set_source_surface(sc, panel, -view.x * scale, -view.y * scale);
  // The filter belongs to the current source pattern, so it has to be set after the source.
  cairo_pattern_set_filter(cairo_get_source(sc), CAIRO_FILTER_NEAREST);
  cairo_paint(sc);
  cairo_destroy(sc);
  const bool ok = cairo_surface_write_to_png(shot, out.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(shot);
  cairo_surface_destroy(panel);
  for (auto& [name, loaded] : img)
    cairo_surface_destroy(loaded);
  return ok;
}

} // namespace artwork
