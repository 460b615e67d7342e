// The Roboto faces used for all lettering, loaded from their TTF files through FreeType so that
// the artwork never silently falls back to another family.
#pragma once

#include <cairo.h>

#include <string>

namespace artwork
{

enum class Weight
{
  Light,
  Regular,
  Medium,
  Bold
};

// Loads the four faces: from fontDir/Roboto-<Weight>.ttf when fontDir is not empty, else from
// the files fontconfig names for the family "Roboto". Returns false (with a message on stderr)
// when a face is missing or is not Roboto.
bool LoadFonts(const std::string& fontDir);

// A loaded face; valid after LoadFonts succeeded, until ReleaseFonts.
cairo_font_face_t* Face(Weight weight);

void ReleaseFonts();

} // namespace artwork
