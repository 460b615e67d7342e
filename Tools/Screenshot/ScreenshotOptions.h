#pragma once

#include <string>
#include <utility>
#include <vector>

// The command line of tovrel_screenshot:
//   --screenshot OUT.png   where the PNG goes (required)
//   --scale S              pixels per panel point, 0.5 to 4 (default 1)
//   --set NAME=VALUE       a parameter by name (any case; "Meter" for the needle) in its own
//                          units or one of its display texts; repeatable, applied in order
//   --help
struct ScreenshotOptions
{
  std::string output;
  float scale = 1.f;
  std::vector<std::pair<std::string, std::string>> settings;
  bool help = false;

  static constexpr float kMinScale = 0.5f;
  static constexpr float kMaxScale = 4.f;

  // Any thread. False with a message in error when the command line is not valid.
  static bool Parse(const std::vector<std::string>& args, ScreenshotOptions& options,
                    std::string& error);
  static const char* Usage();
};
