// tovrel process and info on this build's own bundle. With "Mix" at 0 the output is the dry
// path, 1.001 times the input, which oversampling delays by the 64 samples that the plug-in
// reports: the tool must line it up again.

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Gives each test a scratch folder of its own, so that in.wav and out.wav of different tests do
// not meet. Tests call process() and then compare out.wav with written.
class TovrelBundle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp also keeps the test's body from running.
    if (tovrelBundle().empty())
      GTEST_SKIP() << "the build has no Tovrel bundle";
  }

  // Writes input as in.wav and plays it; written is what the file holds.
  ToolResult process(const TestAudio& input, std::vector<std::string> extra)
  {
    input.write(folder.file("in.wav"));
    // Read back because the file may hold less than input does: samples made as doubles are
    // rounded when the format is 32-bit float, and the tool sees only the rounded ones.
    written = TestAudio::read(folder.file("in.wav"));
    std::vector<std::string> words = {"process", folder.file("in.wav"), folder.file("out.wav"),
                                      "--plugin", tovrelBundle()};
    words.insert(words.end(), extra.begin(), extra.end());
    return runTovrel(words);
  }

  // The largest |output - gain x input| over every sample.
  static double deviation(const TestAudio& output, const TestAudio& input, double gain)
  {
    double most = 0.0;
    // Goes only as far as the shorter of the two, so a difference in length does not show in the
    // result and needs a check of its own.
    for (size_t i = 0; i < std::min(output.samples.size(), input.samples.size()); ++i)
      most = std::max(most, std::fabs(output.samples[i] - gain * input.samples[i]));
    return most;
  }

  ScratchFolder folder;
  // Replaced by each call of process(), so it belongs to the latest run.
  TestAudio written;
};

} // namespace

TEST_F(TovrelBundle, TheDryPathLinesUpWithTheInputWithAndWithoutOversampling)
{
  // Double-precision files for 64-bit processing, so that the file keeps every bit.
  const struct
  {
    const char* bits;
    const char* oversampling;
    const char* block;
    const char* latency;
    // Near 0.5 neighbouring 32-bit floats lie about 6e-8 apart, so 1e-6 leaves room for several
    // roundings. 1e-12 is far below that step and is met only if the samples stay in double
    // precision all the way.
    double tolerance;
  } cases[] = {
      {"32", "Oversampling=1", "512", "latency 64 samples compensated", 1e-6},
      {"64", "Oversampling=1", "512", "latency 64 samples compensated", 1e-12},
      {"32", "Oversampling=1", "37", "latency 64 samples compensated", 1e-6},
      {"64", "Oversampling=1", "64", "latency 64 samples compensated", 1e-12},
      {"32", "Oversampling=0", "512", "latency 0 samples\n", 1e-6},
      {"64", "Oversampling=0", "100", "latency 0 samples\n", 1e-12},
  };
  // The block sizes include some that do not divide the length: 12000 frames make 324 blocks of 37
  // and a last one of 12. The newline after "latency 0 samples" makes the match fail if
  // "compensated" follows.
  for (const auto& c : cases)
  {
    TestAudio input = TestAudio::noise(48000, 2, 12000, 0.5);
    // Comparing with a std::string compares the characters; two plain pointers would compare
    // addresses.
    input.format =
        SF_FORMAT_WAV | (c.bits == std::string("64") ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);
    const ToolResult result = process(
        input, {"--bits", c.bits, "--block", c.block, "--set", c.oversampling, "--set", "Mix=0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(std::string(c.bits) + "-bit"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.latency), std::string::npos) << result.out;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    ASSERT_EQ(output.frames(), written.frames());
    // Noise makes a shift visible: neighbouring samples are unrelated, so output that is off by a
    // single frame would differ by far more than either tolerance.
    EXPECT_LT(deviation(output, written, 1.001), c.tolerance)
        << c.bits << "-bit, " << c.oversampling << ", block " << c.block;
  }
}

TEST_F(TovrelBundle, MonoAndSidechainLayouts)
{
  TestAudio input = TestAudio::noise(44100, 1, 6000, 0.5);
  input.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  // Seed 7 makes the key differ from the input, which uses the default seed 1, so any of the key
  // that leaked into the output would show as deviation.
  TestAudio::noise(44100, 2, 6000, 0.5, 7).write(folder.file("key.wav"));
  const struct
  {
    // The key is stereo while the input is mono, which the expected layout shows as 1.2 on the
    // input side; the output stays mono in both cases.
    std::vector<std::string> extra;
    const char* layout;
  } cases[] = {
      {{}, "layout 1-1,"},
      {{"--sidechain", folder.file("key.wav"), "--set", "External Sidechain=1"}, "layout 1.2-1,"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> extra = c.extra;
    extra.insert(extra.end(), {"--set", "Oversampling=1", "--set", "Mix=0"});
    const ToolResult result = process(input, extra);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(c.layout), std::string::npos) << result.out;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    EXPECT_EQ(output.channels, 1);
    EXPECT_LT(deviation(output, written, 1.001), 1e-12) << c.layout;
  }
}

TEST_F(TovrelBundle, ALoudKeyOnTheSidechainCompressesAQuietInput)
{
  const TestAudio input = TestAudio::sine(48000, 2, 24000, 0.05, 220.0);
  double rmsOut[2] = {};
  // The first key is silence, since an amplitude of 0 makes every sample zero, and serves as the
  // baseline. All settings are the same in both runs, so a difference in level can come only from
  // the key.
  const double keys[2] = {0.0, 0.9};
  for (int k = 0; k < 2; ++k)
  {
    TestAudio::sine(48000, 2, 24000, keys[k], 300.0).write(folder.file("key.wav"));
    const ToolResult result =
        process(input, {"--sidechain", folder.file("key.wav"), "--set", "External Sidechain=1",
                        "--set", "Threshold=-30", "--set", "Ratio=10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("layout 2.2-2,"), std::string::npos) << result.out;
    rmsOut[k] = toDb(TestAudio::read(folder.file("out.wav")).rms());
  }
  // The loud key peaks at about -0.9 dBFS, 29 dB above the threshold. By the textbook formula a
  // ratio of 10 takes off nine tenths of that, about 26 dB, so asking for 10 leaves a wide margin.
  EXPECT_LT(rmsOut[1], rmsOut[0] - 10.0);
}

TEST_F(TovrelBundle, TheTitleBypassNamesTwoParametersAndIsRefusedTheIdsAreNot)
{
  // "Bypass" is the title of the host-bypass parameter (1 bypasses) and of the plug-in's own
  // switch (1, its default, processes): by title it is refused, naming both.
  const TestAudio input = TestAudio::noise(48000, 2, 5000, 0.5);
  const ToolResult ambiguous = process(input, {"--set", "Bypass=0"});
  EXPECT_EQ(ambiguous.exitCode, 1);
  EXPECT_EQ(ambiguous.err,
            "tovrel process: \"Bypass\" names 2 parameters: id 65536 (1 = \"on\", the host's "
            "bypass: the plug-in bypassed) and id 8 (1 = \"1\", its default); name one by its "
            "id, as in --set 8=1\n");
  // in.wav comes from process() itself, so the refused run has left neither an output nor a
  // temporary file, and names() would list a hidden one too.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});

  // The plug-in's switch at 0 gives a plain copy of the input with no latency; the host's
  // bypass at 1 a copy as well.
  for (const char* setting : {"8=0", "65536=1"})
  {
    SCOPED_TRACE(setting);
    const ToolResult result = process(input, {"--set", setting, "--set", "Oversampling=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TestAudio output = TestAudio::read(folder.file("out.wav"));
    // Exact equality, with no tolerance and no gain of 1.001: the samples must come through
    // unchanged and in place, although oversampling is switched on.
    EXPECT_EQ(output.samples, written.samples);
  }
}

TEST_F(TovrelBundle, CompressesWithAudibleSettings)
{
  const TestAudio input = TestAudio::sine(48000, 2, 24000, 0.5, 220.0);
  const ToolResult result = process(input, {"--set", "Threshold=-20", "--set", "Ratio=6", "--set",
                                            "Attack=5", "--set", "Release=80"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const TestAudio output = TestAudio::read(folder.file("out.wav"));
  // A sine of amplitude 0.5 has an RMS of about 0.354, or -9 dB, so the output must lie below
  // about -15 dB.
  EXPECT_LT(toDb(output.rms()), toDb(input.rms()) - 6.0);
}

TEST_F(TovrelBundle, IsTheDefaultPlugin)
{
  // Does not use process(), which would name the bundle with --plugin; here the tool has to find
  // it by itself.
  TestAudio::noise(48000, 2, 2000, 0.5).write(folder.file("in.wav"));
  const ToolResult result = runTovrel({"process", folder.file("in.wav"), folder.file("out.wav")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("plug-in:   Tovrel, layout 2-2, 64-bit"), std::string::npos)
      << result.out;
}

TEST_F(TovrelBundle, InfoShowsTheClassAndItsParameters)
{
  const ToolResult result = runTovrel({"info", "--plugin", tovrelBundle()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Each text is searched for on its own, so their order in the output is not checked, but the
  // spacing inside each must match exactly.
  for (const char* part :
       {"\"Tovrel\" (Audio Module Class), cid F2AEE70D00DE4F4E516D726554767231",
        "subcategories \"Fx|Dynamics\"", "version \"1.0.0\"", "sdk \"VST 3.7.6\"",
        "bus:      input 0 \"Main\", main, stereo, default active",
        "bus:      input 1 \"Aux\", aux, stereo", "bus:      output 0 \"Output\", main, stereo",
        "samples:  32-bit, 64-bit", "parameters: 11", "  65536    \"Bypass\"", "\"Threshold\"",
        "\"External Sidechain\"", "\"Oversampling\""})
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
}
