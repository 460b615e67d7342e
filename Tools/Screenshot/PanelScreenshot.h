#pragma once

#include <string>

#include "ScreenshotOptions.h"

// Renders Tovrel's editor panel as a host would show it: a new instance of the plug-in class with
// the options' parameters set, its editor opened headless on a display of density ceil(scale)
// (so the sharpest images that fit are used), at draw scale scale / density, written as a PNG of
// 416 x 778 times scale pixels. Main thread.
class PanelScreenshot
{
public:
  // False with a message in error when a setting names no parameter or holds no value for it,
  // or when the PNG cannot be written.
  static bool Render(const ScreenshotOptions& options, std::string& error);
};
