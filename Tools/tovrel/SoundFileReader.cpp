#include "SoundFileReader.h"

#include "OutputFormat.h"
#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovrel
{

namespace
{

// The most that a 32-bit size field counts; a stream writes it when it does not know its size.
constexpr uint64_t kUnknownSize = 0xFFFFFFFFu;
// How far into a file the header's chunks are sought.
constexpr size_t kHeaderBytes = 1 << 16;

bool isPlainSamples(int format)
{
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_AIFF:
    return true;
  default:
    return false;
  }
}

uint32_t littleEndian32(const unsigned char* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t bigEndian32(const unsigned char* p)
{
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The frame count that a WAV or AIFF header gives: the data chunk's size over the frame size,
// or the COMM chunk's count. None for another file, or a size that a stream left unknown.
std::optional<uint64_t> headerFrames(int fd)
{
  std::vector<unsigned char> head(kHeaderBytes);
  const ssize_t got = pread(fd, head.data(), head.size(), 0);
  if (got < 12)
    return std::nullopt;
  const auto size = static_cast<size_t>(got);
  const bool wav =
      std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0;
  const bool aiff =
      std::memcmp(head.data(), "FORM", 4) == 0 && (std::memcmp(head.data() + 8, "AIFF", 4) == 0 ||
                                                   std::memcmp(head.data() + 8, "AIFC", 4) == 0);
  uint32_t blockAlign = 0;
  for (size_t at = 12; (wav || aiff) && at + 8 <= size;)
  {
    const unsigned char* chunk = head.data() + at;
    const uint32_t length = wav ? littleEndian32(chunk + 4) : bigEndian32(chunk + 4);
    if (wav && std::memcmp(chunk, "fmt ", 4) == 0 && at + 22 <= size)
      blockAlign = uint32_t(chunk[20]) | uint32_t(chunk[21]) << 8;
    if (wav && std::memcmp(chunk, "data", 4) == 0)
    {
      if (blockAlign == 0 || length == kUnknownSize || length == 0)
        return std::nullopt;
      return length / blockAlign;
    }
    if (aiff && std::memcmp(chunk, "COMM", 4) == 0 && at + 14 <= size)
      return bigEndian32(chunk + 10);
    at += 8 + uint64_t(length) + (length & 1);
  }
  return std::nullopt;
}

} // namespace

SoundFileReader::SoundFileReader(const std::string& path) : filePath(path)
{
  // Opened here so that a missing or forbidden file is reported with the system's reason.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw ToolError("cannot read " + path + ": " + std::strerror(errno));
  struct stat status
  {
  };
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const std::optional<uint64_t> header = regular ? headerFrames(fd) : std::nullopt;
  file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file)
  {
    ::close(fd);
    throw ToolError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  plainSamples = isPlainSamples(info.format);
  const auto frames = static_cast<uint64_t>(info.frames);
  const uint64_t frameBytes =
      static_cast<uint64_t>(info.channels) * static_cast<uint64_t>(bytesPerSample(info.format));
  // From a stream, libsndfile has only the header's word; a stream of unknown size gives the
  // largest size there is.
  const bool unknown =
      info.frames == SF_COUNT_MAX ||
      (!regular && plainSamples && (frameBytes == 0 || frames * frameBytes >= kUnknownSize - 64));
  if (!unknown)
    length = frames;
  // From a file, libsndfile counts what the file holds, whatever its header says.
  if (regular && plainSamples && header && *header > frames)
    promise = header;
}

SoundFileReader::~SoundFileReader()
{
  if (file)
    sf_close(file);
}

size_t SoundFileReader::read(double* interleaved, size_t frames)
{
  const sf_count_t got = sf_readf_double(file, interleaved, static_cast<sf_count_t>(frames));
  if (got < 0 || (got == 0 && sf_error(file) != SF_ERR_NO_ERROR))
    throw ToolError("cannot read " + filePath + ": " + sf_strerror(file));
  if (got == 0 && frames > 0 && length && position < *length)
  {
    // A stream's WAV or AIFF header promised more than came; a decoder that stops early found
    // the file damaged or cut, and its output would be wrong.
    if (!plainSamples)
      throw ToolError("cannot read " + filePath + ": it ends after " + std::to_string(position) +
                      " of its " + std::to_string(*length) + " frames");
    promise = length;
    length = position;
  }
  position += static_cast<uint64_t>(got);
  if (!length && got == 0 && frames > 0)
    length = position;
  return static_cast<size_t>(got);
}

} // namespace tovrel
