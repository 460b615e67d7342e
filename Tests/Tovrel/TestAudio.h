#pragma once

// Audio for the tests: made from formulas, written and read with libsndfile.

#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

struct TestAudio
{
  int rate = 48000;
  int channels = 1;
  std::vector<double> samples; // interleaved
  int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
  double at(size_t frame, int channel) const
  {
    return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
  }

  // A sine of amplitude and frequency on every channel, channel c starting at phase c.
  static TestAudio sine(int rate, int channels, size_t frames, double amplitude, double hertz);
  // Noise of that peak amplitude, different on every channel, the same for the same seed.
  static TestAudio noise(int rate, int channels, size_t frames, double amplitude,
                         unsigned seed = 1);

  // Writes the file in format; throws on failure.
  void write(const std::string& path) const;
  static TestAudio read(const std::string& path);

  // Over all channels.
  double peak() const;
  double rms() const;
};

double toDb(double linear);
