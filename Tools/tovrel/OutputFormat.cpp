/*
 * Maps an output name and the input's format to a format that libsndfile accepts. The extension
 * picks a container, first from the aliases and then from libsndfile's own list; formatIn then
 * tries encodings in it through sf_format_check, and the first that fits wins. When nothing fits,
 * the same check runs over the known extensions to tell the user which would work. The remaining
 * functions only take a format apart to name it or classify its encoding.
 */
#include "OutputFormat.h"

#include "ToolError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

namespace tovrel
{

namespace
{

// A container, and the encoding that its extension names (0: the input's where the container
// has it).
struct Container
{
  int major;
  int subtype = 0;
};

// Extensions that libsndfile's own list lacks, or gives to another container.
const std::pair<const char*, Container> kAliases[] = {
    {"aif", {SF_FORMAT_AIFF}},
    {"ogg", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}},
    {"oga", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}},
    {"opus", {SF_FORMAT_OGG, SF_FORMAT_OPUS}},
    {"mp3", {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III}},
};

std::string lowered(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The path's extension, lower-case, without the dot; empty when it has none.
std::string extensionOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot in a folder name, as in "a.d/take", or one that starts the file name, as in "a/.wav",
  // marks no extension. "take." gives an empty one too.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return "";
  return lowered(path.substr(dot + 1));
}

// libsndfile's major formats with their usual extensions, in its order.
std::vector<std::pair<std::string, int>> majorFormats()
{
  std::vector<std::pair<std::string, int>> result;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i)
  {
    SF_FORMAT_INFO info{};
    // The format field carries the index in; on success libsndfile puts the container's format in
    // its place.
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.extension)
      result.emplace_back(info.extension, info.format & SF_FORMAT_TYPEMASK);
  }
  return result;
}

// Aliases come first so that they override libsndfile's list, where the first container with the
// extension wins.
std::optional<Container> containerOf(const std::string& extension)
{
  for (const auto& [name, container] : kAliases)
    if (extension == name)
      return container;
  for (const auto& [name, major] : majorFormats())
    if (extension == name)
      return Container{major};
  return std::nullopt;
}

// The format that the container takes for the input, or 0 when it can hold none of the
// encodings tried.
int formatIn(const Container& container, int inputFormat, int sampleRate, int channels)
{
  const auto fits = [&](int subtype)
  {
    SF_INFO info{};
    info.format = container.major | subtype;
    info.samplerate = sampleRate;
    info.channels = channels;
    return sf_format_check(&info) != 0;
  };
  // An encoding fixed by the extension has no fallback.
  if (container.subtype)
    return fits(container.subtype) ? container.major | container.subtype : 0;
  // The input's encoding comes first, so 16-bit PCM stays 16-bit in FLAC; float, which FLAC lacks,
  // falls through to 24-bit.
  for (int subtype : {inputFormat & SF_FORMAT_SUBMASK, int(SF_FORMAT_FLOAT), int(SF_FORMAT_PCM_24),
                      int(SF_FORMAT_PCM_16), int(SF_FORMAT_VORBIS), int(SF_FORMAT_MPEG_LAYER_III)})
    if (fits(subtype))
      return container.major | subtype;
  return 0;
}

// ".aif, .aiff, .au, ...": the extensions of the containers that can hold such a file.
std::string writableExtensions(int inputFormat, int sampleRate, int channels)
{
  std::set<std::string> names;
  for (const auto& [name, container] : kAliases)
    if (formatIn(container, inputFormat, sampleRate, channels))
      names.insert(name);
  // Two containers can share an extension; one is listed only if containerOf would pick it for
  // that name. The lookup cannot come back empty, as the name is from the same list.
  for (const auto& [name, major] : majorFormats())
    if (containerOf(name)->major == major &&
        formatIn(Container{major}, inputFormat, sampleRate, channels))
      names.insert(name);
  std::string list;
  for (const auto& name : names)
    list += (list.empty() ? "." : ", .") + name;
  return list;
}

std::string nameOf(int format)
{
  SF_FORMAT_INFO info{};
  info.format = format;
  // Looks up one half at a time: with container bits set libsndfile names the container, so
  // callers mask the format first.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) != 0 || !info.name)
    return "format 0x" + std::to_string(format);
  return info.name;
}

} // namespace

int chooseOutputFormat(const std::string& outputPath, int inputFormat, int sampleRate, int channels)
{
  const std::string extension = extensionOf(outputPath);
  // Without an extension the container is always set, so an empty optional below means an unknown
  // extension. No subtype is set there, which lets the input's encoding be tried first.
  std::optional<Container> container =
      extension.empty() ? Container{inputFormat & SF_FORMAT_TYPEMASK} : containerOf(extension);
  // RF64 files are named .wav as often as not; an RF64 input stays RF64.
  if (container && container->major == SF_FORMAT_WAV &&
      (inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
    container->major = SF_FORMAT_RF64;
  const int format = container ? formatIn(*container, inputFormat, sampleRate, channels) : 0;
  if (format)
    return format;
  // The test for no container must stay first, since the last branch dereferences it.
  const std::string what = !container ? "tovrel knows no container for ." + extension
                           : extension.empty()
                               ? "it has no extension, and the input's container " +
                                     containerName(inputFormat) + " cannot be written"
                               : containerName(container->major) + " cannot hold " +
                                     std::to_string(channels) + " channels at " +
                                     std::to_string(sampleRate) + " Hz";
  throw ToolError("cannot write " + outputPath + ": " + what + "; it can write " +
                  writableExtensions(inputFormat, sampleRate, channels));
}

std::string describeFormat(int format)
{
  return containerName(format) + ", " + nameOf(format & SF_FORMAT_SUBMASK);
}

std::string containerName(int format)
{
  return nameOf(format & SF_FORMAT_TYPEMASK);
}

int bytesPerSample(int format)
{
  // The mask drops container and byte-order bits, so big- and little-endian PCM count alike.
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return 1;
  case SF_FORMAT_PCM_16:
    return 2;
  case SF_FORMAT_PCM_24:
    return 3;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    return 4;
  case SF_FORMAT_DOUBLE:
    return 8;
  default:
    return 0;
  }
}

bool isIntegerFormat(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
  case SF_FORMAT_MPEG_LAYER_I:
  case SF_FORMAT_MPEG_LAYER_II:
  case SF_FORMAT_MPEG_LAYER_III:
    return false;
  // Everything not listed counts as integer, A-law and ADPCM included; a further lossy codec would
  // need its own case.
  default:
    return true;
  }
}

} // namespace tovrel
