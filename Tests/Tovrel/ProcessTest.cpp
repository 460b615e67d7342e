// tovrel process through Debian's zam-plugins: ZamCompX2 (a stereo compressor with a mono
// sidechain bus, 32-bit only), ZamComp (mono, with a mono sidechain bus) and ZaMaximX2 (a
// limiter that reports 480 samples of latency).

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{

class Process : public ::testing::Test
{
protected:
  // A skip raised in SetUp keeps the test body from running, so a machine without the plug-ins
  // reports skipped tests, not failures.
  void SetUp() override
  {
    for (const char* name : {"ZamCompX2", "ZamComp", "ZaMaximX2"})
      if (systemPlugin(name).empty())
        GTEST_SKIP() << "zam-plugins is not installed";
  }

  // Writes the input as in.wav, replacing that of an earlier call, and runs the tool on it. The
  // extra words follow the plug-in, and the output lands in the same scratch folder, where the
  // tests read it back by name.
  ToolResult process(const TestAudio& input, const std::string& plugin,
                     std::vector<std::string> extra, const std::string& outName = "out.wav")
  {
    input.write(folder.file("in.wav"));
    std::vector<std::string> words = {"process", folder.file("in.wav"), folder.file(outName),
                                      "--plugin", systemPlugin(plugin)};
    words.insert(words.end(), extra.begin(), extra.end());
    return runTovrel(words);
  }

  // Compares sample by sample at equal positions, so a shift in time shows up as a large
  // difference. It stops at the end of the shorter file, which is why a caller that cares about
  // length must compare frames() as well.
  static double maxDifference(const TestAudio& a, const TestAudio& b)
  {
    double most = 0.0;
    for (size_t i = 0; i < std::min(a.samples.size(), b.samples.size()); ++i)
      most = std::max(most, std::fabs(a.samples[i] - b.samples[i]));
    return most;
  }

  // GoogleTest builds a new fixture object for each test, so files are shared between the runs
  // within one test but not between tests.
  ScratchFolder folder;
};

} // namespace

TEST_F(Process, CompressesAStereoFileAndSummarisesTheLevels)
{
  // A sine of amplitude 0.5 peaks near -6 dBFS, 24 dB above the threshold of -30. At ratio 10
  // about 2.4 dB of that excess remains, a reduction of some 21 dB, so the 10 dB asked for below
  // leaves ample room for attack time and level detection.
  TestAudio input = TestAudio::sine(48000, 2, 48000, 0.5, 1000.0);
  input.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const ToolResult result =
      process(input, "ZamCompX2", {"--set", "Threshold=-30", "--set", "Ratio=10"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "") << "nothing on stderr when it is no terminal";

  // The reference is the file read back, not the samples in memory: storing them as 16 bits has
  // already rounded them, and the tool sees the rounded ones.
  const TestAudio written = TestAudio::read(folder.file("in.wav"));
  const TestAudio output = TestAudio::read(folder.file("out.wav"));
  EXPECT_EQ(output.rate, 48000);
  EXPECT_EQ(output.channels, 2);
  EXPECT_EQ(output.frames(), written.frames());
  EXPECT_EQ(output.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_LT(toDb(output.rms()), toDb(written.rms()) - 10.0);

  // The printed levels are held against levels computed here from the files themselves. The 0.05
  // dB leaves room for the rounding in the summary.
  EXPECT_NEAR(summaryLevel(result.out, "in", "peak"), toDb(written.peak()), 0.05);
  EXPECT_NEAR(summaryLevel(result.out, "in", "RMS"), toDb(written.rms()), 0.05);
  EXPECT_NEAR(summaryLevel(result.out, "out", "peak"), toDb(output.peak()), 0.05);
  EXPECT_NEAR(summaryLevel(result.out, "out", "RMS"), toDb(output.rms()), 0.05);
  EXPECT_NE(result.out.find("(48000 Hz, stereo, 1.000 s, WAV (Microsoft), Signed 16 bit PCM)"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("ZamCompX2, layout 2-2, 32-bit, blocks of 512, latency 0 samples\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\ntime:"), std::string::npos) << result.out;
  // The exact listing also proves that no temporary file stays behind after a successful run.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(Process, SettingsReachThePlugin)
{
  // The same file through the same plug-in: compressed, and (ratio 1) passed as it is.
  const TestAudio input = TestAudio::sine(48000, 2, 24000, 0.5, 440.0);
  const struct
  {
    std::vector<std::string> settings;
    bool compressed;
  } cases[] = {
      {{"--set", "Threshold=-30", "--set", "Ratio=10"}, true},
      {{"--set", "Threshold=-30", "--set", "Ratio=1"}, false},
      {{"--set", "7=-30", "--set", "6=10"}, true}, // by numeric id
  };
  // Each turn writes out.wav again, so the exit code is asserted before the file is read: after a
  // failed run it could still be the previous case's output.
  for (const auto& c : cases)
  {
    const ToolResult result = process(input, "ZamCompX2", c.settings);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    // Both directions are needed. A tool that ignored the settings could pass one kind of case
    // with the plug-in's defaults, but hardly both.
    if (c.compressed)
      EXPECT_LT(toDb(output.rms()), toDb(input.rms()) - 10.0) << c.settings[1];
    else
      EXPECT_LT(maxDifference(output, input), 1e-5) << c.settings[1];
  }
}

TEST_F(Process, MonoFilesGetAMonoLayoutOrAStereoOneInItsPlace)
{
  const TestAudio input = TestAudio::noise(48000, 1, 10000, 0.5);
  const struct
  {
    const char* plugin;
    const char* layout;
  } cases[] = {{"ZamComp", "layout 1-1,"}, {"ZamCompX2", "layout 2-2,"}};
  // ZamComp takes the mono file as it is, while ZamCompX2 has to run in stereo. The layout text
  // tells the two apart; the checks on the output are the same for both.
  for (const auto& c : cases)
  {
    // Ratio 1 turns the compressor into a pass-through, so the output can be compared with the
    // input sample by sample.
    const ToolResult result = process(input, c.plugin, {"--set", "Ratio=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(c.layout), std::string::npos) << result.out;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    // Even when the plug-in ran in stereo, the file must come back with the one channel of its
    // input.
    EXPECT_EQ(output.channels, 1) << c.plugin;
    EXPECT_EQ(output.frames(), input.frames()) << c.plugin;
    EXPECT_LT(maxDifference(output, input), 1e-5) << c.plugin;
  }
}

TEST_F(Process, CompensatesTheReportedLatencyForEveryBlockSize)
{
  // Below its threshold the limiter passes its input, 480 samples late.
  const TestAudio input = TestAudio::noise(48000, 2, 20000, 0.25);
  // The sizes lie below, at and above the latency of 480. Several do not divide the 20000 frames:
  // 512 leaves a last block of 32 and 4096 one of 3616, so short final blocks are covered too.
  for (const char* block : {"2", "100", "480", "512", "4096"})
  {
    const ToolResult result = process(input, "ZaMaximX2", {"--block", block});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("latency 480 samples compensated"), std::string::npos) << result.out;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    // Compensation has two halves: the first 480 frames are dropped, and the last 480, still
    // inside the plug-in when the input ends, must be fetched. Dropping alone would give 19520
    // frames.
    ASSERT_EQ(output.frames(), input.frames()) << "block " << block;
    // With noise as the signal, an offset of even one frame would give differences far above 1e-6.
    EXPECT_LT(maxDifference(output, input), 1e-6) << "block " << block;
  }
}

TEST_F(Process, ASidechainFileGoesToTheAuxiliaryBusMixedDownOrSpreadToItsChannels)
{
  // (The sidechain switches of these plug-ins do nothing audible through VST3, so the signal
  // path of the key is checked on Tovrel's bundle.)
  const struct
  {
    const char* plugin;
    int channels;
    int keyChannels;
    // In these texts the part after the dot is the sidechain: "2.1-2" is a stereo input with a
    // mono key and a stereo output. The key bus stays mono whatever the key file holds.
    const char* layout;
  } cases[] = {
      {"ZamComp", 1, 1, "layout 1.1-1,"},
      {"ZamComp", 1, 2, "layout 1.1-1,"},
      {"ZamCompX2", 2, 1, "layout 2.1-2,"},
      {"ZamCompX2", 2, 2, "layout 2.1-2,"},
  };
  for (const auto& c : cases)
  {
    const TestAudio input = TestAudio::noise(48000, c.channels, 9000, 0.5);
    TestAudio::noise(48000, c.keyChannels, 9000, 0.5, 3).write(folder.file("key.wav"));
    const ToolResult result =
        process(input, c.plugin, {"--sidechain", folder.file("key.wav"), "--set", "Ratio=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(c.layout), std::string::npos) << result.out;
    // The summary names the channels of the key file, not those of the bus: a two-channel key
    // reads "(stereo)" although the layout shows a mono sidechain.
    EXPECT_NE(result.out.find("\nsidechain: " + folder.file("key.wav") +
                              (c.keyChannels == 1 ? " (mono)\n" : " (stereo)\n")),
              std::string::npos)
        << result.out;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    EXPECT_EQ(output.channels, c.channels);
    EXPECT_EQ(output.frames(), input.frames());
    // At ratio 1 the key cannot change the gain, so any difference here would mean that key and
    // main input were mixed up or the buses misconnected.
    EXPECT_LT(maxDifference(output, input), 1e-5) << c.plugin << " " << c.keyChannels;
  }
}

TEST_F(Process, WritesTheContainerOfTheExtensionWithTheInputsEncodingWhereItCan)
{
  const struct
  {
    int input;
    const char* outName;
    int expected;
    // Allows for rounding to the output's encoding. One 16-bit step is 1/32768, about 3.1e-5, so
    // 1e-4 is some three steps; one 24-bit step is about 1.2e-7, so 1e-6 is some eight.
    double tolerance;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-6},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1e-6},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1e-4},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1e-6},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1e-4},
  };
  for (const auto& c : cases)
  {
    TestAudio input = TestAudio::noise(44100, 2, 5000, 0.5);
    input.format = c.input;
    const ToolResult result = process(input, "ZamCompX2", {"--set", "Ratio=1"}, c.outName);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Reading the input back takes its own rounding to 16 or 24 bits out of the comparison, so
    // what remains comes from the tool's processing and writing.
    const TestAudio written = TestAudio::read(folder.file("in.wav"));
    const TestAudio output = TestAudio::read(folder.file(c.outName));
    EXPECT_EQ(output.format, c.expected) << c.outName;
    EXPECT_EQ(output.rate, 44100);
    EXPECT_EQ(output.frames(), written.frames()) << c.outName;
    EXPECT_LT(maxDifference(output, written), c.tolerance) << c.outName;
    // Some cases share an output name. Removing the file makes sure that the next case reads what
    // its own run wrote.
    std::filesystem::remove(folder.file(c.outName));
  }
}

TEST_F(Process, IntegerOutputClipsAtFullScaleAndSaysSo)
{
  // 12 dB of makeup gain is a factor of about 3.98, which lifts the peak of 0.9 to about 3.6. The
  // sine is then beyond full scale for roughly four fifths of its 9600 samples, so the 100 asked
  // for below is a very low bar.
  TestAudio input = TestAudio::sine(48000, 2, 4800, 0.9, 440.0);
  input.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const ToolResult result = process(input, "ZamCompX2", {"--set", "Ratio=1", "--set", "Makeup=12"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const TestAudio output = TestAudio::read(folder.file("out.wav"));
  EXPECT_LE(output.peak(), 1.0);
  // Clipped, not wrapped around: the loudest samples stay at full scale with their sign.
  size_t atFullScale = 0;
  // Comparing signs at the same index works because this plug-in adds no latency and the gain does
  // not invert. An integer that wrapped around would come out with the opposite sign.
  for (size_t i = 0; i < output.samples.size(); ++i)
    if (std::fabs(output.samples[i]) > 0.999)
    {
      ++atFullScale;
      EXPECT_EQ(output.samples[i] > 0, input.samples[i] > 0) << i;
    }
  EXPECT_GT(atFullScale, 100u);
  EXPECT_NE(result.out.find(" samples clipped\n"), std::string::npos) << result.out;
}

TEST_F(Process, AnEmptyFileGivesAnEmptyFile)
{
  // No frames at all, through the plug-in with latency: its 480 delayed frames must not turn up as
  // output. The level of nothing is the logarithm of zero, hence -inf for both peak and RMS.
  const TestAudio input = TestAudio::noise(48000, 2, 0, 0.5);
  const ToolResult result = process(input, "ZaMaximX2", {});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(TestAudio::read(folder.file("out.wav")).frames(), 0u);
  EXPECT_NE(result.out.find("peak -inf dBFS  RMS -inf dBFS"), std::string::npos) << result.out;
}

TEST_F(Process, ReplacesAnExistingOutputWhole)
{
  // The old file is plain text, not audio, so the tool has to replace it without needing to read
  // it. The frame count then shows that the new content took its place.
  std::ofstream(folder.file("out.wav")) << "the previous take\n";
  const TestAudio input = TestAudio::noise(48000, 2, 3000, 0.5);
  const ToolResult result = process(input, "ZamCompX2", {});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(TestAudio::read(folder.file("out.wav")).frames(), 3000u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}
