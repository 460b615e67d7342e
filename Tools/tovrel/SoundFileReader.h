#pragma once

// An audio file that libsndfile reads (WAV, FLAC, AIFF, Ogg, MP3, ...), read in blocks of
// interleaved samples as doubles (PCM scaled to -1..1). Its length is known before reading,
// except for a stream that does not give it (Ogg from a pipe, a WAV stream with the sizes of a
// recording still under way). A WAV or AIFF header may promise more frames than the file holds:
// the frames it holds are read and the promise is kept for a warning (main thread).

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tovrel
{

class SoundFileReader
{
public:
  // Throws ToolError naming the file and the cause when it cannot be opened or read.
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  const std::string& path() const { return filePath; }
  int sampleRate() const { return info.samplerate; }
  int channels() const { return info.channels; }
  int format() const { return info.format; }
  // The frames that the file holds, when known before reading (or once read to its end).
  std::optional<uint64_t> frames() const { return length; }
  // What the header promised, where that is more than the file holds (known before reading a
  // file, at its end for a stream).
  std::optional<uint64_t> promisedFrames() const { return promise; }
  uint64_t framesRead() const { return position; }

  // Reads up to frames frames into interleaved; the count read, 0 at the end. Throws ToolError
  // on a read error and when a decoder ends before the length that the file gives (a damaged
  // FLAC, Ogg or MP3 file).
  size_t read(double* interleaved, size_t frames);

private:
  std::string filePath;
  SF_INFO info{};
  SNDFILE* file = nullptr;
  std::optional<uint64_t> length;
  std::optional<uint64_t> promise;
  bool plainSamples = false; // WAV or AIFF: samples as they are, their count from the header
  uint64_t position = 0;
};

} // namespace tovrel
