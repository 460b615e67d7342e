#include "OutputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrel
{

namespace
{

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string folderOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A path that does not exist yet, or a symbolic link that leads to none: the path where the
// new file belongs, at the end of the links.
std::string newFileAt(const std::string& path)
{
  std::string at = path;
  for (int links = 0; links < kMaxLinks; ++links)
  {
    struct stat status
    {
    };
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return at;
    std::string link(PATH_MAX, '\0');
    const ssize_t size = readlink(at.c_str(), link.data(), link.size());
    if (size < 0)
      return at;
    link.resize(static_cast<size_t>(size));
    at = link.starts_with('/') ? link : folderOf(at) + link;
  }
  errno = ELOOP;
  return "";
}

// A file of a kind that takes no sound file.
ToolError refusal(const std::string& path, mode_t mode)
{
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISBLK(mode)  ? "a block device"
                                      : "a device that cannot seek";
  return ToolError("cannot write " + path + ": it is " + kind +
                   "; name a regular file or a device such as /dev/null");
}

void keepOwner(int fd, const struct stat& was)
{
  // Only a privileged user may give a file away; others can at most keep its group.
  if (was.st_uid == geteuid() && was.st_gid == getegid())
    return;
  if (fchown(fd, was.st_uid, was.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), was.st_gid);
}

} // namespace

OutputFile::OutputFile(const std::string& path) : named(path)
{
  struct stat status
  {
  };
  if (stat(path.c_str(), &status) == 0)
  {
    if (S_ISCHR(status.st_mode))
    {
      fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0)
        throw ToolError("cannot write " + path + ": " + std::strerror(errno));
      if (lseek(fd, 0, SEEK_CUR) < 0)
      {
        discard();
        throw refusal(path, status.st_mode);
      }
      target = path;
      return;
    }
    if (!S_ISREG(status.st_mode))
      throw refusal(path, status.st_mode);
    // The user's own right to the file, which a replacement must not bypass.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    target = real;
    std::free(real);
    makeTemporary(target);
    keepOwner(fd, status);
    fchmod(fd, status.st_mode & 0777);
    return;
  }
  if (errno != ENOENT)
    throw ToolError("cannot write " + path + ": " + std::strerror(errno));
  target = newFileAt(path);
  if (target.empty())
    throw ToolError("cannot write " + path + ": " + std::strerror(errno));
  makeTemporary(target);
  // mkstemp makes the file private; give it the permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

void OutputFile::makeTemporary(const std::string& beside)
{
  // "dir/name.wav" -> "dir/.name.wav.tovrel-XXXXXX"
  const std::string folder = folderOf(beside);
  std::string pattern = folder + "." + beside.substr(folder.size()) + ".tovrel-XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw ToolError("cannot write " + named + ": " + std::strerror(errno));
  temporary = pattern;
}

OutputFile::~OutputFile()
{
  discard();
}

void OutputFile::discard()
{
  if (fd >= 0)
    ::close(fd);
  fd = -1;
  if (!temporary.empty())
    ::unlink(temporary.c_str());
  temporary.clear();
}

void OutputFile::commit()
{
  const auto fail = [&](int error)
  {
    discard();
    throw ToolError("cannot write " + named + ": " + std::strerror(error));
  };
  if (firstError != 0)
    fail(firstError);
  // A file system may report a failed write only when the data reach the disk, or at close.
  if (!temporary.empty() && fsync(fd) != 0)
    fail(errno);
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0)
    fail(errno);
  if (temporary.empty())
    return;
  if (std::rename(temporary.c_str(), target.c_str()) != 0)
    fail(errno);
  temporary.clear();
}

void OutputFile::failed(int error)
{
  if (firstError == 0)
    firstError = error ? error : EIO;
}

sf_count_t OutputFile::length()
{
  struct stat status
  {
  };
  if (fstat(fd, &status) != 0)
  {
    failed(errno);
    return -1;
  }
  return S_ISREG(status.st_mode) ? status.st_size : 0;
}

sf_count_t OutputFile::seek(sf_count_t offset, int whence)
{
  const off_t at = lseek(fd, offset, whence);
  if (at < 0)
    failed(errno);
  return at;
}

sf_count_t OutputFile::read(void* data, sf_count_t count)
{
  sf_count_t done = 0;
  while (done < count)
  {
    const ssize_t got =
        ::read(fd, static_cast<char*>(data) + done, static_cast<size_t>(count - done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
    {
      failed(errno);
      return done ? done : -1;
    }
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

sf_count_t OutputFile::write(const void* data, sf_count_t count)
{
  sf_count_t done = 0;
  while (done < count)
  {
    const ssize_t put =
        ::write(fd, static_cast<const char*>(data) + done, static_cast<size_t>(count - done));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
    {
      failed(put < 0 ? errno : ENOSPC);
      return done ? done : -1;
    }
    done += put;
  }
  return done;
}

std::string OutputFile::failure() const
{
  return firstError ? std::strerror(firstError) : "";
}

} // namespace tovrel
