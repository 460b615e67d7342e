/*
 * Checks how an output path and the input's libsndfile format word combine into the format to
 * write. Tables of cases go through chooseOutputFormat: one compares the returned word, the other
 * expects a ToolError whose text lists the writable containers. The last test covers the helpers
 * that put a format into words and tell integer encodings from the others. Nothing is written to
 * disk and no state is shared, so the tests can run in any order.
 */
#include "OutputFormat.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <sndfile.h>

using tovrel::chooseOutputFormat;

TEST(OutputFormat, FollowsTheExtensionAndKeepsTheEncodingWhereItCan)
{
  // A format word holds container and encoding or-ed together, so one comparison checks both. FLAC
  // | PCM_24 going to "out.WAV" must change the container half and keep PCM_24.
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
      {"dir.flac/out", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      // WAV has no 8-bit signed samples: float.
      {"out.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      // The codec that the extension names, whatever the input's encoding.
      {"out.ogg", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"out.oga", SF_FORMAT_OGG | SF_FORMAT_OPUS, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"out.opus", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_OGG | SF_FORMAT_OPUS},
      {"out.Mp3", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
      // RF64 is often named .wav.
      {"out.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
      {"out.rf64", SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
  };
  // Rate and channel count stay at 48000 and 2, so a differing result comes from the path or the
  // input format.
  for (const auto& c : cases)
    EXPECT_EQ(chooseOutputFormat(c.path, c.input, 48000, 2), c.expected) << c.path;
}

TEST(OutputFormat, RefusesAnExtensionOfNoWritableContainerNamingTheWritableOnes)
{
  // The last dot decides: "out.wav.bak" is refused despite its inner .wav, and "take.2" counts as
  // having an extension, unlike plain "out", which falls back to the input's container.
  for (const char* path : {"out.xyz", "out.wav.bak", "take.2"})
  {
    try
    {
      chooseOutputFormat(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2);
      // Reached when nothing was thrown. The failure is not fatal, so the remaining paths are
      // still tried.
      ADD_FAILURE() << path << " not refused";
    }
    catch (const tovrel::ToolError& error)
    {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("cannot write " + std::string(path) +
                                      ": tovrel knows no container for ."))
          << message;
      for (const char* writable : {".aiff, ", ".flac, ", ".mp3, ", ".oga, ", ".ogg, ", ".opus, ",
                                   ".rf64, ", ".w64, ", ".wav"})
        EXPECT_NE(message.find(writable), std::string::npos) << writable << " in " << message;
    }
  }
}

TEST(OutputFormat, NamesAndKindsOfEncodings)
{
  EXPECT_EQ(tovrel::describeFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16),
            "WAV (Microsoft), Signed 16 bit PCM");
  EXPECT_TRUE(tovrel::isIntegerFormat(SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
  EXPECT_FALSE(tovrel::isIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  EXPECT_FALSE(tovrel::isIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_DOUBLE));
  // MP3 encodes what lies beyond full scale; it clips nothing.
  EXPECT_FALSE(tovrel::isIntegerFormat(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
}
