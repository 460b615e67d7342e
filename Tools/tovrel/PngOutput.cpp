/*
 * Writes a Cairo image to a hidden temporary file and renames it to the target once every byte is
 * written and the descriptor is closed. The constructor creates the file, commit fills and moves
 * it, and the destructor closes or deletes whatever commit has not dealt with. An fd of -1 and an
 * empty temporary mark those two duties as done.
 */
#include "PngOutput.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrel
{

PngOutput::PngOutput(const std::string& path) : target(path)
{
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // out/a.png gives out/.a.png.tovrel-XXXXXX: the same directory, since rename cannot cross file
  // systems.
  std::string pattern = dir + "." + name + ".tovrel-XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw ToolError(systemError("cannot write " + path));
  temporary = pattern;
  // mkstemp makes the file private; give it the permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

PngOutput::~PngOutput()
{
  if (fd >= 0)
    ::close(fd);
  if (!temporary.empty())
    ::unlink(temporary.c_str());
}

void PngOutput::commit(cairo_surface_t* image)
{
  errno = 0;
  const cairo_status_t status = cairo_surface_write_to_png_stream(image, writeAll, &fd);
  if (status != CAIRO_STATUS_SUCCESS)
    throw ToolError("cannot write " + target + ": " +
                    (errno ? std::strerror(errno) : cairo_status_to_string(status)));
  const int closed = ::close(fd);
  // Reset before the result is looked at, so that the destructor does not close the descriptor a
  // second time.
  fd = -1;
  if (closed != 0)
    throw ToolError(systemError("cannot write " + target));
  if (std::rename(temporary.c_str(), target.c_str()) != 0)
    throw ToolError(systemError("cannot write " + target));
  temporary.clear();
}

cairo_status_t PngOutput::writeAll(void* closure, const unsigned char* data, unsigned int length)
{
  const int out = *static_cast<int*>(closure);
  while (length > 0)
  {
    const ssize_t put = ::write(out, data, length);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return CAIRO_STATUS_WRITE_ERROR;
    data += put;
    length -= static_cast<unsigned int>(put);
  }
  return CAIRO_STATUS_SUCCESS;
}

} // namespace tovrel
