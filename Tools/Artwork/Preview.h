// A full-panel composite from the written images, placed as the editor places them, for looking
// at the artwork as a whole. It also checks every image's pixel size against its frame table.
#pragma once

#include "Geometry.h"

#include <array>
#include <string>

namespace artwork
{

struct PanelState
{
  std::array<double, 6> knobs{1.0, 0.223394, 0.397360, 0.397360, 1.0, 0.5}; // in kKnobs order
  double needle = 0.7;
  bool processing = true; // "Bypass" at 1
  bool sidechain = false;
  bool oversampling = false;
};

// Part of the composite to write, in points, and a whole-number pixel magnification for
// inspecting small lettering (nearest neighbour, so the real pixels stay visible).
struct PreviewView
{
  double x = 0, y = 0, w = kPanel.w, h = kPanel.h;
  int magnify = 1;
};

// Checks that each image in dir at `scale` has the width of one frame and the height of all its
// frames, exactly; prints each failure and returns false if there is one.
bool CheckImages(const std::string& dir, int scale);

// Composes the panel at `scale` from the images in dir and writes it to out.
bool WritePreview(const std::string& dir, int scale, const PanelState& state,
                  const PreviewView& view, const std::string& out);

} // namespace artwork
