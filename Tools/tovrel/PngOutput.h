#pragma once

// A PNG that appears only when complete: a temporary file beside the target, made at once so
// that an unwritable place fails before any window opens, and renamed over the target by
// commit. Destroyed before commit, it leaves nothing behind (main thread).

#include <cairo.h>

#include <string>

namespace tovrel
{

class PngOutput
{
public:
  // Throws ToolError when the temporary file cannot be made.
  explicit PngOutput(const std::string& path);
  ~PngOutput();
  PngOutput(const PngOutput&) = delete;
  PngOutput& operator=(const PngOutput&) = delete;

  // Writes the image and puts the file in place; throws ToolError when any step fails.
  void commit(cairo_surface_t* image);

private:
  static cairo_status_t writeAll(void* closure, const unsigned char* data, unsigned int length);

  std::string target;
  std::string temporary;
  int fd = -1;
};

} // namespace tovrel
