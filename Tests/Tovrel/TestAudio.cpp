/*
 * Synthesises sines and noise, moves audio to and from sound files through libsndfile and measures
 * its level. The generators and read() fill the same rate, channel count and interleaved samples
 * that write() and the level functions work from. A file that cannot be opened or transferred in
 * full ends in an exception, so a test does not go on with part of it.
 */
#include "TestAudio.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

TestAudio TestAudio::sine(int rate, int channels, size_t frames, double amplitude, double hertz)
{
  TestAudio audio;
  audio.rate = rate;
  audio.channels = channels;
  audio.samples.resize(frames * static_cast<size_t>(channels));
  // The channel number is added to the phase in radians: at frame 0 channel 0 has sin(0) = 0 and
  // channel 1 sin(1), about 0.84 of the amplitude.
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      audio.samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(f) / rate + c);
  return audio;
}

TestAudio TestAudio::noise(int rate, int channels, size_t frames, double amplitude, unsigned seed)
{
  TestAudio audio;
  audio.rate = rate;
  audio.channels = channels;
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  audio.samples.resize(frames * static_cast<size_t>(channels));
  for (auto& sample : audio.samples)
    sample = uniform(generator);
  return audio;
}

void TestAudio::write(const std::string& path) const
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  const auto count = static_cast<sf_count_t>(frames());
  const bool complete = sf_writef_double(file, samples.data(), count) == count;
  // Closed before the check, so that the throw does not leak the handle.
  sf_close(file);
  if (!complete)
    throw std::runtime_error("cannot write all of " + path);
}

TestAudio TestAudio::read(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  TestAudio audio;
  audio.rate = info.samplerate;
  audio.channels = info.channels;
  audio.format = info.format;
  // In blocks: some files do not give their length (SF_COUNT_MAX).
  std::vector<double> block(4096 * static_cast<size_t>(info.channels));
  for (;;)
  {
    const sf_count_t got = sf_readf_double(file, block.data(), 4096);
    if (got <= 0)
      break;
    // got counts frames, so only got * channels samples of the block are new; after a short read
    // the rest is left from the one before.
    audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + got * info.channels);
  }
  const bool complete =
      sf_error(file) == SF_ERR_NO_ERROR &&
      (info.frames == SF_COUNT_MAX || audio.frames() == static_cast<size_t>(info.frames));
  sf_close(file);
  if (!complete)
    throw std::runtime_error("cannot read all of " + path);
  return audio;
}

double TestAudio::peak() const
{
  double result = 0.0;
  for (double sample : samples)
    result = std::max(result, std::fabs(sample));
  return result;
}

double TestAudio::rms() const
{
  double sum = 0.0;
  for (double sample : samples)
    sum += sample * sample;
  // Without the test for empty, 0 / 0 would give NaN.
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double toDb(double linear)
{
  // An amplitude ratio, hence 20: 0.5 gives about -6.02 dB, and 0 gives -inf.
  return 20.0 * std::log10(linear);
}
