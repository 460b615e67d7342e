#include "ResourceCheck.h"

#include "Warning.h"

#include <stb_image.h>
#include <stb_truetype.h>

#include <cerrno>
#include <cstdint>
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

// Why the image does not decode as the editor decodes it, or empty.
std::string imageProblem(const std::vector<unsigned char>& bytes)
{
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
  if (!pixels)
    return stbi_failure_reason() ? stbi_failure_reason() : "unknown";
  stbi_image_free(pixels);
  return "";
}

uint32_t bigEndian32(const unsigned char* p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Why the font does not load, or empty. Its tables are checked to lie within the file first:
// stb_truetype reads them without looking.
std::string fontProblem(const std::vector<unsigned char>& bytes)
{
  if (bytes.size() < 12)
    return "it is cut short";
  const size_t tables = size_t(bytes[4]) << 8 | bytes[5];
  if (12 + 16 * tables > bytes.size())
    return "it is cut short";
  for (size_t i = 0; i < tables; ++i)
  {
    const unsigned char* record = bytes.data() + 12 + 16 * i;
    if (uint64_t(bigEndian32(record + 8)) + bigEndian32(record + 12) > bytes.size())
      return "it is cut short";
  }
  stbtt_fontinfo font{};
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font, bytes.data(), offset))
    return "it is no TrueType font";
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
    const auto bytes = fileBytes(path);
    if (!bytes)
    {
      if (needed)
        warn("editor", "the plug-in's bundle lacks " + path + " (" + std::strerror(errno) +
                           "); its editor will draw without it");
      continue;
    }
    const std::string problem = name == kTovrelFont ? fontProblem(*bytes) : imageProblem(*bytes);
    if (!problem.empty())
      warn("editor", path + " does not decode (" + problem + "); the editor will draw without it");
  }
}

} // namespace tovrel
