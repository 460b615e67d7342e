// tovrel_screenshot: writes a PNG of Tovrel's editor panel. See ScreenshotOptions.h.

#include <cstdio>
#include <string>
#include <vector>

#include "PanelScreenshot.h"
#include "ScreenshotOptions.h"

// Exit status 2 means a bad command line, 1 a failed rendering, 0 success or help.
int main(int argc, char** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  ScreenshotOptions options;
  std::string error;
  if (!ScreenshotOptions::Parse(args, options, error))
  {
    std::fprintf(stderr, "tovrel_screenshot: %s\n%s", error.c_str(), ScreenshotOptions::Usage());
    return 2;
  }
  // Must come before Render: after a help request options.output may still be empty, as Parse
  // skips that check.
  if (options.help)
  {
    std::fputs(ScreenshotOptions::Usage(), stdout);
    return 0;
  }
  if (!PanelScreenshot::Render(options, error))
  {
    std::fprintf(stderr, "tovrel_screenshot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
