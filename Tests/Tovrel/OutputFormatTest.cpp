#include "OutputFormat.h"

#include <gtest/gtest.h>

#include <sndfile.h>

using tovrel::chooseOutputFormat;

TEST(OutputFormat, FollowsTheExtensionAndKeepsTheEncodingWhereItCan)
{
  const struct
  {
    const char* path;
    int input;
    int expected;
  } cases[] = {
      {"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"out.WAV", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"out.flac", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      // FLAC has no float samples: the widest integer ones.
      {"out.flac", SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"out.aif", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      // No known extension: the input's container.
      {"out", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"dir.flac/out.x", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      // WAV has no 8-bit signed samples: float.
      {"out.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseOutputFormat(c.path, c.input, 48000, 2), c.expected) << c.path;
}

TEST(OutputFormat, NamesAndKindsOfEncodings)
{
  EXPECT_EQ(tovrel::describeFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16),
            "WAV (Microsoft), Signed 16 bit PCM");
  EXPECT_TRUE(tovrel::isIntegerFormat(SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
  EXPECT_FALSE(tovrel::isIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  EXPECT_FALSE(tovrel::isIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_DOUBLE));
}
