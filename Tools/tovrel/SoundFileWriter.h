#pragma once

// An output audio file that appears only when complete: samples go to a temporary file beside
// the target, which commit renames over it. Destroying the writer before commit removes the
// temporary file, so an error or an interruption never leaves a partial output behind.

#include <sndfile.h>

#include <string>

namespace tovrel
{

class SoundFileWriter
{
public:
  // format is a libsndfile major format and subtype. Throws ToolError when the temporary file
  // cannot be made.
  SoundFileWriter(const std::string& path, int format, int sampleRate, int channels);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Throws ToolError when the samples cannot be written.
  void write(const double* interleaved, size_t frames);
  // Closes the file and moves it to its name. Throws ToolError on failure.
  void commit();

private:
  void discard();

  std::string target;
  std::string temporary;
  SNDFILE* file = nullptr;
};

} // namespace tovrel
