#include "SoundFileWriter.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovrel
{

namespace
{

// "dir/name.wav" -> "dir/.name.wav.tovrel-XXXXXX", for mkstemp.
std::string temporaryPattern(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + name + ".tovrel-XXXXXX";
}

} // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int format, int sampleRate, int channels)
    : target(path)
{
  std::string pattern = temporaryPattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    throw ToolError("cannot write " + path + ": " + std::strerror(errno));
  temporary = name.data();
  // mkstemp makes the file private; give it the permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!file)
  {
    ::close(fd);
    const std::string reason = sf_strerror(nullptr);
    discard();
    throw ToolError("cannot write " + path + ": " + reason);
  }
  // Integer formats clip what goes beyond full scale instead of wrapping it around.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter()
{
  discard();
}

void SoundFileWriter::discard()
{
  if (file)
    sf_close(file);
  file = nullptr;
  if (!temporary.empty())
    ::unlink(temporary.c_str());
  temporary.clear();
}

void SoundFileWriter::write(const double* interleaved, size_t frames)
{
  if (frames == 0)
    return;
  const sf_count_t put = sf_writef_double(file, interleaved, static_cast<sf_count_t>(frames));
  if (put != static_cast<sf_count_t>(frames))
    throw ToolError("cannot write " + target + ": " + sf_strerror(file));
}

void SoundFileWriter::commit()
{
  sf_write_sync(file);
  const int closed = sf_close(file);
  file = nullptr;
  if (closed != 0)
    throw ToolError("cannot write " + target + ": " + sf_error_number(closed));
  if (std::rename(temporary.c_str(), target.c_str()) != 0)
    throw ToolError("cannot write " + target + ": " + std::strerror(errno));
  temporary.clear();
}

} // namespace tovrel
