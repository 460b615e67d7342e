#include "ResourceCheck.h"

#include "IFont.h"
#include "ImageDecoder.h"
#include "Warning.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovrel
{

namespace
{

// Tovrel's editor draws these from its bundle's resources (and the variants for twice the
// density where they are there); without them, or with one that does not decode, it shows a
// black or incomplete panel without a word.
constexpr const char* kTovrelImages[] = {"BG.png",   "KNOB.png", "NEEDLE.png",
                                         "OVER.png", "SW.png",   "VU.png"};
constexpr const char* kTovrelFont = "Roboto-Regular.ttf";

bool isTovrel(const harness::ClassInfo& info)
{
  return info.cid.getLong1() == 0xF2AEE70D && info.cid.getLong2() == 0x00DE4F4E &&
         info.cid.getLong3() == 0x516D7265 && info.cid.getLong4() == 0x54767231;
}

std::optional<std::vector<unsigned char>> fileBytes(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

// Why the file does not decode as the editor decodes it, or empty: the editor's own decoders.
std::string imageProblem(const std::string& path)
{
  std::string problem;
  if (!iplug::igraphics::DecodeImageFile(path.c_str(), 1, &problem))
    return problem;
  return "";
}

std::string fontProblem(std::vector<unsigned char> bytes)
{
  using iplug::igraphics::EFontProblem;
  EFontProblem problem = EFontProblem::kNone;
  iplug::igraphics::IFont::LoadFromMemory(std::move(bytes), &problem);
  switch (problem)
  {
  case EFontProblem::kNone:
    break;
  case EFontProblem::kCutShort:
    return "it is cut short";
  case EFontProblem::kNotAFont:
    return "it is no TrueType font";
  }
  return "";
}

} // namespace

void warnOfMissingResources(PluginHost& host)
{
  if (!isTovrel(host.effectClass()))
    return;
  // NAME.vst3/Contents/x86_64-linux/NAME.so -> NAME.vst3/Contents/Resources
  std::string folder = host.module().libraryPath();
  for (int up = 0; up < 2; ++up)
    folder = folder.substr(0, folder.find_last_of('/'));
  folder += "/Resources/";
  std::vector<std::pair<std::string, bool>> files; // name, needed
  for (const char* image : kTovrelImages)
  {
    const std::string name = image;
    files.emplace_back(name, true);
    files.emplace_back(name.substr(0, name.size() - 4) + "@2x.png", false);
  }
  files.emplace_back(kTovrelFont, true);
  for (const auto& [name, needed] : files)
  {
    const std::string path = folder + name;
    auto bytes = fileBytes(path);
    if (!bytes)
    {
      if (needed)
        warn("editor", "the plug-in's bundle lacks " + path + " (" + std::strerror(errno) +
                           "); its editor will draw without it");
      continue;
    }
    const std::string problem =
        name == kTovrelFont ? fontProblem(std::move(*bytes)) : imageProblem(path);
    if (!problem.empty())
      warn("editor", path + " does not decode (" + problem + "); the editor will draw without it");
  }
}

} // namespace tovrel
