#include "SoundFileReader.h"

#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tovrel
{

SoundFileReader::SoundFileReader(const std::string& path) : filePath(path)
{
  // Opened here so that a missing or forbidden file is reported with the system's reason.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw ToolError("cannot read " + path + ": " + std::strerror(errno));
  file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file)
  {
    ::close(fd);
    throw ToolError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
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
  // A damaged or cut file ends before the length its header gives; its output would be wrong.
  if (got == 0 && frames > 0 && position < info.frames)
    throw ToolError("cannot read " + filePath + ": it ends after " + std::to_string(position) +
                    " of its " + std::to_string(info.frames) + " frames");
  position += got;
  return static_cast<size_t>(got);
}

} // namespace tovrel
