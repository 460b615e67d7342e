#include "OutputFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace tovrel
{

namespace
{

std::string lowered(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The major format whose usual extension the path has, or 0.
int majorOfExtension(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return 0;
  const std::string extension = lowered(path.substr(dot + 1));
  if (extension == "aif")
    return SF_FORMAT_AIFF;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i)
  {
    SF_FORMAT_INFO info{};
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.extension &&
        extension == info.extension)
      return info.format & SF_FORMAT_TYPEMASK;
  }
  return 0;
}

std::string nameOf(int format, int command)
{
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, command, &info, sizeof(info)) != 0 || !info.name)
    return "format 0x" + std::to_string(format);
  return info.name;
}

} // namespace

int chooseOutputFormat(const std::string& outputPath, int inputFormat, int sampleRate, int channels)
{
  const int inputMajor = inputFormat & SF_FORMAT_TYPEMASK;
  const int wantedMajor = majorOfExtension(outputPath);
  for (int major : {wantedMajor ? wantedMajor : inputMajor, inputMajor})
  {
    for (int subtype : {inputFormat & SF_FORMAT_SUBMASK, int(SF_FORMAT_FLOAT),
                        int(SF_FORMAT_PCM_24), int(SF_FORMAT_PCM_16), int(SF_FORMAT_VORBIS)})
    {
      SF_INFO info{};
      info.format = major | subtype;
      info.samplerate = sampleRate;
      info.channels = channels;
      if (sf_format_check(&info))
        return info.format;
    }
  }
  // Containers that libsndfile reads but cannot write: plain float WAV.
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

std::string describeFormat(int format)
{
  return nameOf(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) + ", " +
         nameOf(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}

bool isIntegerFormat(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
    return false;
  default:
    return true;
  }
}

} // namespace tovrel
