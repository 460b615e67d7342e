// tovrel_artwork: draws the editor's images at scale 1 and 2 into a folder, or composes a
// preview of the whole panel from such a folder.
//
//   tovrel_artwork [--font-dir DIR] --out DIR
//   tovrel_artwork --check DIR
//   tovrel_artwork --preview OUT.png --from DIR [--scale S] [--bypassed] [--needle V]
//                  [--knobs V] [--sidechain] [--oversampling] [--crop X,Y,W,H] [--magnify M]

#include "Artwork.h"
#include "Canvas.h"
#include "Fonts.h"
#include "Preview.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kScales[] = {1, 2};

// Returns 2, so that main can end with "return Usage()" and wrong arguments differ from the 1 of a
// failed run.
int Usage()
{
  std::fprintf(stderr, "usage: tovrel_artwork [--font-dir DIR] --out DIR\n"
                       "       tovrel_artwork --check DIR\n"
                       "       tovrel_artwork --preview OUT.png --from DIR [--scale S] "
                       "[--bypassed] [--needle V] [--knobs V] [--sidechain] [--oversampling] "
                       "[--crop X,Y,W,H] [--magnify M]\n");
  return 2;
}

int WriteAll(const std::string& dir)
{
  for (const auto& info : artwork::Images())
  {
    for (int scale : kScales)
    {
      // One canvas holds all frames of an image: 2 frames of height 30 ask for a height of 60,
      // with the scale passed separately.
      artwork::Canvas canvas(info.frame.w, info.frame.h * info.frames, scale);
      artwork::DrawStrip(canvas, info.frame.w, info.frame.h, info.frames,
                         [&](cairo_t* cr, int frame) { info.paint(cr, frame, scale); });
      const std::string path = dir + "/" + artwork::FileName(info, scale);
      if (!canvas.WritePng(path))
      {
        std::fprintf(stderr, "tovrel_artwork: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  // The check runs once every image is written at both scales; a failed write has already returned
  // 1 by then.
  for (int scale : kScales)
  {
    if (!artwork::CheckImages(dir, scale))
      return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, fontDir, check, preview, from;
  int scale = 1;
  artwork::PanelState state;
  artwork::PreviewView view;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // An option that needs a value but stands last fails hasValue, matches no later branch and
    // ends in Usage. Otherwise ++i takes the next argument whatever it looks like, so "--out
    // --check" names a folder "--check".
    if (a == "--out" && hasValue)
      out = args[++i];
    else if (a == "--font-dir" && hasValue)
      fontDir = args[++i];
    else if (a == "--check" && hasValue)
      check = args[++i];
    else if (a == "--preview" && hasValue)
      preview = args[++i];
    else if (a == "--from" && hasValue)
      from = args[++i];
    else if (a == "--scale" && hasValue)
      scale = std::atoi(args[++i].c_str());
    else if (a == "--needle" && hasValue)
      state.needle = std::atof(args[++i].c_str());
    else if (a == "--knobs" && hasValue)
      state.knobs.fill(std::atof(args[++i].c_str()));
    else if (a == "--crop" && hasValue)
    {
      // All four numbers must be read: "10,20,30" yields 3 and ends in Usage.
      if (std::sscanf(args[++i].c_str(), "%lf,%lf,%lf,%lf", &view.x, &view.y, &view.w, &view.h) !=
          4)
        return Usage();
    }
    else if (a == "--magnify" && hasValue)
      view.magnify = std::atoi(args[++i].c_str());
    else if (a == "--bypassed")
      state.processing = false;
    else if (a == "--sidechain")
      state.sidechain = true;
    else if (a == "--oversampling")
      state.oversampling = true;
    else
      return Usage();
  }

  // The modes are tried in the order check, preview, draw, so --check wins when several are given.
  if (!check.empty())
  {
    bool ok = true;
    // CheckImages stands left of "&& ok" so that the second scale is still checked after the first
    // has failed.
    for (int s : kScales)
      ok = artwork::CheckImages(check, s) && ok;
    return ok ? 0 : 1;
  }
  if (!preview.empty())
  {
    // atoi gives 0 for text that is no number, and this test turns that away too.
    if (from.empty() || (scale != 1 && scale != 2))
      return Usage();
    // The preview is composed only if the images of that scale pass their check.
    return artwork::CheckImages(from, scale) &&
                   artwork::WritePreview(from, scale, state, view, preview)
               ? 0
               : 1;
  }
  if (out.empty())
    return Usage();
  // Only drawing loads the fonts; the other two modes have returned by now.
  if (!artwork::LoadFonts(fontDir))
    return 1;
  // The result is kept so that the fonts are released after a failed write as well.
  const int rc = WriteAll(out);
  artwork::ReleaseFonts();
  return rc;
}
