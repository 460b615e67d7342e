// Preloaded into the tool (LD_PRELOAD) where a small file system cannot be mounted: files in the
// folder TOVREL_TEST_FULL_DIR behave as on a disk that holds TOVREL_TEST_FULL_BYTES bytes per
// file (a write that would grow one beyond fails with ENOSPC after writing what fits), and with
// TOVREL_TEST_FAIL set to "fsync", "close" or "rename" that call fails with EIO for them.
// Without TOVREL_TEST_FULL_DIR every call passes straight through.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static const char* folder(void)
{
  return getenv("TOVREL_TEST_FULL_DIR");
}

static int failing(const char* call)
{
  const char* which = getenv("TOVREL_TEST_FAIL");
  return which && strcmp(which, call) == 0;
}

static int inFolder(const char* path)
{
  const char* dir = folder();
  const size_t length = dir ? strlen(dir) : 0;
  return dir && length > 0 && strncmp(path, dir, length) == 0 && path[length] == '/';
}

static int fdInFolder(int fd)
{
  if (!folder())
    return 0;
  char link[64];
  char path[4096];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof(path) - 1);
  if (n <= 0)
    return 0;
  path[n] = '\0';
  return inFolder(path);
}

// How many of count bytes at offset fit, or -1 when none does.
static ssize_t fitting(off_t offset, size_t count)
{
  const char* limit = getenv("TOVREL_TEST_FULL_BYTES");
  if (!limit || offset < 0)
    return (ssize_t)count;
  const long long room = atoll(limit) - (long long)offset;
  if (room >= (long long)count)
    return (ssize_t)count;
  if (room <= 0)
  {
    errno = ENOSPC;
    return -1;
  }
  return (ssize_t)room;
}

ssize_t write(int fd, const void* data, size_t count)
{
  static ssize_t (*real)(int, const void*, size_t);
  if (!real)
    *(void**)&real = dlsym(RTLD_NEXT, "write");
  if (count > 0 && fdInFolder(fd))
  {
    const ssize_t fits = fitting(lseek(fd, 0, SEEK_CUR), count);
    if (fits < 0)
      return -1;
    count = (size_t)fits;
  }
  return real(fd, data, count);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset)
{
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (!real)
    *(void**)&real = dlsym(RTLD_NEXT, "pwrite");
  if (count > 0 && fdInFolder(fd))
  {
    const ssize_t fits = fitting(offset, count);
    if (fits < 0)
      return -1;
    count = (size_t)fits;
  }
  return real(fd, data, count, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset)
{
  return pwrite(fd, data, count, offset);
}

int fsync(int fd)
{
  static int (*real)(int);
  if (!real)
    *(void**)&real = dlsym(RTLD_NEXT, "fsync");
  if (failing("fsync") && fdInFolder(fd))
  {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int close(int fd)
{
  static int (*real)(int);
  if (!real)
    *(void**)&real = dlsym(RTLD_NEXT, "close");
  // As on a network file system: closed, but the last data reported lost.
  const int lost = failing("close") && fdInFolder(fd);
  const int result = real(fd);
  if (lost && result == 0)
  {
    errno = EIO;
    return -1;
  }
  return result;
}

int rename(const char* from, const char* to)
{
  static int (*real)(const char*, const char*);
  if (!real)
    *(void**)&real = dlsym(RTLD_NEXT, "rename");
  if (failing("rename") && inFolder(from))
  {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}
