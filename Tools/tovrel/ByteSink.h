#pragma once

// Where an encoded sound file's bytes go: the output file, or a stand-in in the tests. The
// writer gives it to libsndfile as virtual I/O, so that every byte the encoders put out, those
// of their closing flush included, passes through calls whose failure is seen: libsndfile
// itself forgets a failed write once it closes a file. Each call answers as its POSIX
// namesake does, -1 on failure (main thread).

#include <sndfile.h>

#include <string>

namespace tovrel
{

class ByteSink
{
public:
  virtual ~ByteSink() = default;

  virtual sf_count_t length() = 0;
  virtual sf_count_t seek(sf_count_t offset, int whence) = 0;
  virtual sf_count_t read(void* data, sf_count_t count) = 0;
  // Fewer bytes than count (or -1) only on failure.
  virtual sf_count_t write(const void* data, sf_count_t count) = 0;

  // Why the first failed call failed ("No space left on device"); empty while none has.
  virtual std::string failure() const = 0;
  // Whether what was written can be read back (a regular file can, a device cannot).
  virtual bool canReadBack() const = 0;
};

} // namespace tovrel
