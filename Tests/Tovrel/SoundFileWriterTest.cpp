// The writer on a sink that keeps only the first megabyte of a file, where the header lies, and
// counts the rest: WAV whose samples outgrow 32-bit sizes is RF64 (decided at once for a known
// length, at the end for an unknown one), the other 32-bit containers refuse what they cannot
// hold, and encodings without NaN or infinity get 0 and full scale in their place.

#include "SoundFileWriter.h"
#include "ByteSink.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using tovrel::SoundFileWriter;
using tovrel::ToolError;

namespace
{

class HeaderSink : public tovrel::ByteSink
{
public:
  static constexpr sf_count_t kKept = 1 << 20;

  sf_count_t length() override { return size; }
  sf_count_t seek(sf_count_t offset, int whence) override
  {
    at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at : size) + offset;
    return at;
  }
  sf_count_t read(void* data, sf_count_t count) override
  {
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - at));
    auto* bytes = static_cast<char*>(data);
    for (sf_count_t i = 0; i < n; ++i, ++at)
      bytes[i] = at < kKept ? head[static_cast<size_t>(at)] : 0;
    return n;
  }
  sf_count_t write(const void* data, sf_count_t count) override
  {
    const auto* bytes = static_cast<const char*>(data);
    for (sf_count_t i = 0; i < count && at + i < kKept; ++i)
      head[static_cast<size_t>(at + i)] = bytes[i];
    at += count;
    size = std::max(size, at);
    return count;
  }
  std::string failure() const override { return ""; }
  bool canReadBack() const override { return true; }

  std::string magic() const { return std::string(head.data(), 4); }
  // The file read back from its start, as libsndfile reads it; null when it does not open.
  SNDFILE* open(SF_INFO& info)
  {
    SF_VIRTUAL_IO io{[](void* self) { return static_cast<HeaderSink*>(self)->length(); },
                     [](sf_count_t offset, int whence, void* self)
                     { return static_cast<HeaderSink*>(self)->seek(offset, whence); },
                     [](void* data, sf_count_t count, void* self)
                     { return static_cast<HeaderSink*>(self)->read(data, count); },
                     [](const void* data, sf_count_t count, void* self)
                     { return static_cast<HeaderSink*>(self)->write(data, count); },
                     [](void* self) { return static_cast<HeaderSink*>(self)->at; }};
    at = 0;
    info = {};
    return sf_open_virtual(&io, SFM_READ, &info, this);
  }
  SF_INFO readBack()
  {
    SF_INFO info{};
    if (SNDFILE* file = open(info))
      sf_close(file);
    return info;
  }

private:
  std::vector<char> head = std::vector<char>(kKept);
  sf_count_t at = 0;
  sf_count_t size = 0;
};

// More frames of stereo doubles than 4 GiB holds.
constexpr uint64_t kBeyond4GiB = (uint64_t(1) << 28) + 4096;

// Writes frames of stereo silence in large blocks.
void writeSilence(SoundFileWriter& writer, uint64_t frames)
{
  const std::vector<double> block(2 * 65536, 0.0);
  for (uint64_t done = 0; done < frames;)
  {
    const auto n = static_cast<size_t>(std::min<uint64_t>(65536, frames - done));
    writer.write(block.data(), n);
    done += n;
  }
}

} // namespace

TEST(SoundFileWriter, WavIsRf64OnlyWhereItsSamplesOutgrowFourGibibytes)
{
  const struct
  {
    std::optional<uint64_t> expected; // the length known in advance
    uint64_t frames;                  // the frames written
    const char* magic;
    int format;
  } cases[] = {
      {1000, 1000, "RIFF", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
      // Decided at once: a header of RF64 from the start.
      {kBeyond4GiB, 1000, "RF64", SF_FORMAT_RF64 | SF_FORMAT_DOUBLE},
      // Decided at the end: libsndfile's WAV with the extensible format header, or RF64.
      {std::nullopt, 1000, "RIFF", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE},
      {std::nullopt, kBeyond4GiB, "RF64", SF_FORMAT_RF64 | SF_FORMAT_DOUBLE},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.magic) + (c.expected ? ", known length" : ", unknown length"));
    HeaderSink sink;
    SoundFileWriter writer(sink, "out.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2, c.expected);
    writeSilence(writer, c.frames);
    writer.finish();
    EXPECT_EQ(writer.format(), c.format);
    EXPECT_EQ(sink.magic(), c.magic);
    const SF_INFO back = sink.readBack();
    EXPECT_EQ(back.format, c.format);
    EXPECT_EQ(static_cast<uint64_t>(back.frames), c.frames);
  }
}

TEST(SoundFileWriter, AiffRefusesMoreThanFourGibibytesBeforeItsSizesWrap)
{
  const auto refusal = [](const ToolError& error)
  {
    EXPECT_STREQ(error.what(), "cannot write out.aiff: AIFF (Apple/SGI) holds at most 4 GiB of "
                               "samples, these take 4.0 GiB; name it .wav, .rf64, .w64 or .caf");
  };
  // A known length: refused before anything is written.
  HeaderSink known;
  try
  {
    SoundFileWriter writer(known, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 48000, 2,
                           kBeyond4GiB);
    ADD_FAILURE() << "not refused";
  }
  catch (const ToolError& error)
  {
    refusal(error);
  }
  EXPECT_EQ(known.length(), 0);

  // An unknown length: refused by the write that outgrows the sizes.
  HeaderSink unknown;
  SoundFileWriter writer(unknown, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 48000, 2,
                         std::nullopt);
  try
  {
    writeSilence(writer, kBeyond4GiB);
    ADD_FAILURE() << "not refused";
  }
  catch (const ToolError& error)
  {
    refusal(error);
  }
}

TEST(SoundFileWriter, NanAndInfinityBecomeZeroAndFullScaleWhereTheEncodingHasNone)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> samples = {nan, inf, -inf, 0.5, -nan, 0.25};
  const struct
  {
    int format;
    uint64_t replaced;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 4},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.format);
    HeaderSink sink;
    SoundFileWriter writer(sink, "out", c.format, 48000, 2, 3);
    writer.write(samples.data(), 3);
    writer.finish();
    EXPECT_EQ(writer.replacedSamples(), c.replaced);

    SF_INFO info{};
    SNDFILE* file = sink.open(info);
    ASSERT_TRUE(file);
    std::vector<double> back(6);
    EXPECT_EQ(sf_readf_double(file, back.data(), 3), 3);
    sf_close(file);
    if (c.replaced)
    {
      const double full =
          1.0 - 1.0 / ((c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 32768.0 : 8388608.0);
      EXPECT_EQ(back, (std::vector<double>{0.0, full, -1.0, 0.5, 0.0, 0.25}));
    }
    else
    {
      EXPECT_TRUE(std::isnan(back[0]) && std::isnan(back[4]));
      EXPECT_EQ(back[1], inf);
      EXPECT_EQ(back[2], -inf);
    }
  }
}
