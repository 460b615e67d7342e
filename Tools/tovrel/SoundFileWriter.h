#pragma once

// A sound file encoded by libsndfile into a ByteSink. Every byte goes through the sink, so that
// a write that fails anywhere, in the encoders' closing flush too, fails the file. WAV is
// written as RF64 when its samples outgrow WAV's 32-bit sizes (or may, when the length is not
// known in advance); the other containers with 32-bit sizes refuse what they cannot hold
// instead of wrapping their sizes around (main thread).

#include "ByteSink.h"

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrel
{

class SoundFileWriter
{
public:
  // format is a libsndfile major format and subtype; name is the file as the user named it,
  // for messages; expectedFrames, when known, lets a container refuse at once what it cannot
  // hold. Throws ToolError when libsndfile refuses the format.
  SoundFileWriter(ByteSink& sink, const std::string& name, int format, int sampleRate, int channels,
                  std::optional<uint64_t> expectedFrames);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Writes interleaved frames. An encoding that has no NaN and no infinity (integers, the lossy
  // codecs) gets 0 for a NaN and full scale for an infinity. Throws ToolError when the samples
  // cannot be written or the container cannot hold them.
  void write(const double* interleaved, size_t frames);
  // Ends the file: the encoders' last bytes, the header's sizes. Throws ToolError when any of
  // it cannot be written, or when the file would be an empty one that does not read back.
  void finish();

  // The format written (after finish: RF64 where WAV's sizes were outgrown).
  int format() const { return written; }
  // The NaNs and infinities written as 0 or full scale.
  uint64_t replacedSamples() const { return replaced; }

private:
  // libsndfile's virtual I/O over the sink, keeping track of the file's extent.
  static sf_count_t ioLength(void* self);
  static sf_count_t ioSeek(sf_count_t offset, int whence, void* self);
  static sf_count_t ioRead(void* data, sf_count_t count, void* self);
  static sf_count_t ioWrite(const void* data, sf_count_t count, void* self);
  static sf_count_t ioTell(void* self);
  static SF_VIRTUAL_IO io();

  [[noreturn]] void fail(const std::string& reason);
  std::string reasonOfShortWrite() const;
  void checkSize(uint64_t bytes) const;
  bool readsBack();

  ByteSink& sink;
  std::string name;
  int written;
  int channels;
  bool downgrades = false; // RF64 that becomes WAV at the end if it fits
  SNDFILE* file = nullptr;
  uint64_t frames = 0;
  uint64_t replaced = 0;
  sf_count_t position = 0;
  sf_count_t extent = 0;
  std::vector<double> finite;
};

} // namespace tovrel
