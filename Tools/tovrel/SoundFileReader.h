#pragma once

// An audio file that libsndfile reads (WAV, FLAC, AIFF, ...), read in blocks of interleaved
// samples as doubles (PCM scaled to -1..1).

#include <sndfile.h>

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
  sf_count_t frames() const { return info.frames; }
  int format() const { return info.format; }

  // Reads up to frames frames into interleaved; the count read, 0 at the end. Throws ToolError
  // on a read error and when the file ends before the length its header gives.
  size_t read(double* interleaved, size_t frames);

private:
  std::string filePath;
  SF_INFO info{};
  SNDFILE* file = nullptr;
  sf_count_t position = 0;
};

} // namespace tovrel
