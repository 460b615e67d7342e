#include "Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>

namespace artwork
{
namespace
{

struct WeightInfo
{
  const char* style;
  const char* file;
};

constexpr std::array<WeightInfo, 4> kWeights{{{"Light", "Roboto-Light.ttf"},
                                              {"Regular", "Roboto-Regular.ttf"},
                                              {"Medium", "Roboto-Medium.ttf"},
                                              {"Bold", "Roboto-Bold.ttf"}}};

FT_Library gLibrary = nullptr;
std::array<cairo_font_face_t*, 4> gFaces{};
const cairo_user_data_key_t kFaceKey{};

std::string BaseName(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file fontconfig picks for Roboto in the given style. Only an exact file of the family is
// accepted: a substitute would change every image.
std::string FindWithFontconfig(const WeightInfo& w)
{
  std::string result;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Roboto"));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(w.style));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &res);
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    result = reinterpret_cast<const char*>(file);
  if (match)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  if (BaseName(result) != w.file)
  {
    std::fprintf(stderr,
                 "tovrel_artwork: fontconfig has no %s (got \"%s\"); install "
                 "fonts-roboto-unhinted or pass --font-dir\n",
                 w.file, result.c_str());
    return {};
  }
  return result;
}

void DoneFace(void* face)
{
  FT_Done_Face(static_cast<FT_Face>(face));
}

} // namespace

bool LoadFonts(const std::string& fontDir)
{
  if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0)
    return false;
  for (size_t i = 0; i < kWeights.size(); ++i)
  {
    const std::string path =
        fontDir.empty() ? FindWithFontconfig(kWeights[i]) : fontDir + "/" + kWeights[i].file;
    if (path.empty())
      return false;
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, path.c_str(), 0, &face) != 0)
    {
      std::fprintf(stderr, "tovrel_artwork: cannot load %s\n", path.c_str());
      return false;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo may keep the face alive in its caches; it frees the FreeType face when it is done.
    if (cairo_font_face_set_user_data(cf, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS)
    {
      cairo_font_face_destroy(cf);
      FT_Done_Face(face);
      return false;
    }
    gFaces[i] = cf;
  }
  return true;
}

cairo_font_face_t* Face(Weight weight)
{
  return gFaces[static_cast<size_t>(weight)];
}

void ReleaseFonts()
{
  for (auto& f : gFaces)
  {
    if (f)
      cairo_font_face_destroy(f);
    f = nullptr;
  }
  // The library stays: cairo may still hold faces in its font cache until exit.
}

} // namespace artwork
