// What "tovrel process" and "info" tell the user in the unusual cases: NaN and infinity counted
// in and out and what became of them, a header that promises more than its file holds, a stream
// of unknown length, a sidechain that goes unheard or is missing, clipping only where samples are
// clipped, speeds of very short files, help for a subcommand, numbers in decimal notation only,
// switches only at their steps, Ctrl-C, and the columns of "info". Through this build's bundle.

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

class Reports : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (tovrelBundle().empty())
      GTEST_SKIP() << "the build has no Tovrel bundle";
  }

  // The input is passed on as given, so it can be /dev/stdin as well as a file, whereas the output
  // is a name inside the scratch folder. The options carry what surrounds the run, such as piped
  // bytes or a signal.
  ToolResult process(const std::string& in, const std::string& out,
                     std::vector<std::string> extra = {}, const ToolOptions& options = {})
  {
    std::vector<std::string> words = {"process", in, folder.file(out), "--plugin", tovrelBundle()};
    words.insert(words.end(), extra.begin(), extra.end());
    return runTovrel(words, options);
  }

  // A float WAV of noise with the given samples put in at the given places.
  std::string withSamples(const std::string& name,
                          const std::vector<std::pair<size_t, double>>& samples)
  {
    // Positions count interleaved samples, not frames: with two channels, 100 is the left sample
    // of frame 50 and 201 the right sample of frame 100. A position must stay below 9600, as
    // nothing checks it.
    TestAudio audio = TestAudio::noise(48000, 2, 4800, 0.25);
    for (const auto& [at, value] : samples)
      audio.samples[at] = value;
    audio.write(folder.file(name));
    return folder.file(name);
  }

  ScratchFolder folder;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST_F(Reports, NanAndInfinityAreCountedInAndOutAndNeverTakenForSilence)
{
  const std::string in = withSamples("bad.wav", {{100, kInf}, {201, kNaN}, {302, -kInf}});
  // The expected input peak leaves out the non-finite samples. Counting them would make it
  // infinite and hide the level of the real signal, and the summary is held to the same rule.
  const double finitePeak = [&]
  {
    double peak = 0.0;
    for (double s : TestAudio::read(in).samples)
      if (std::isfinite(s))
        peak = std::max(peak, std::fabs(s));
    return toDb(peak);
  }();
  const struct
  {
    const char* out;
    const char* written;          // what the summary says of them
    // The largest 24-bit value is 8388607/8388608, one step short of 1.0, while the smallest is
    // exactly -1.0. That is why the two infinities become unequal magnitudes in the FLAC file.
    // Float WAV stores all three as they are.
    std::vector<double> expected; // samples 100, 201 and 302 of the output
  } cases[] = {
      // 24-bit FLAC: 0 for NaN, full scale for infinity.
      {"o.flac", " written as 0 or full scale", {1.0 - 1.0 / 8388608.0, 0.0, -1.0}},
      {"o.wav", "", {kInf, kNaN, -kInf}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    // The plug-in's own switch at 0 copies the input as it is.
    const ToolResult result = process(in, c.out, {"--set", "8=0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NEAR(summaryLevel(result.out, "in", "peak"), finitePeak, 0.05) << result.out;
    EXPECT_NE(result.out.find("dBFS, 3 non-finite samples\n"), std::string::npos) << result.out;
    // In the FLAC case the extra words tell the output's line from the input's, which ends right
    // after the count.
    EXPECT_NE(result.out.find(std::string("dBFS, 3 non-finite samples") + c.written + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find("warning: " + in + " holds 3 non-finite samples (NaN or infinity)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find("warning: the plug-in put out 3 non-finite samples, written as " +
                        std::string(*c.written ? "0 (NaN) or full scale (infinity)" : "they are")),
        std::string::npos)
        << result.err;
    // "No Error" is libsndfile's text for a status without an error; it has no place in a warning
    // about sample values.
    EXPECT_EQ(result.err.find("No Error"), std::string::npos) << result.err;
    const TestAudio output = TestAudio::read(folder.file(c.out));
    const size_t at[] = {100, 201, 302};
    for (size_t i = 0; i < 3; ++i)
    {
      // NaN compares unequal even to itself, so it needs its own check. The infinities can be
      // compared directly.
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(output.samples[at[i]])) << at[i];
      else
        EXPECT_EQ(output.samples[at[i]], c.expected[i]) << at[i];
    }
  }
}

TEST_F(Reports, AHeaderThatPromisesMoreFramesThanTheFileHoldsIsToldWithBothCounts)
{
  for (const int container : {SF_FORMAT_WAV, SF_FORMAT_AIFF})
  {
    SCOPED_TRACE(container);
    TestAudio audio = TestAudio::noise(48000, 2, 4800, 0.25);
    audio.format = container | SF_FORMAT_PCM_16;
    // Both containers use this one name, so each turn overwrites the last. It has no extension, so
    // the name says nothing about the container.
    const std::string in = folder.file("cut");
    audio.write(in);
    // Cut 1200 frames (4 bytes each) off the end; the header still says 4800.
    fs::resize_file(in, fs::file_size(in) - 4800);
    const ToolResult result = process(in, "o.wav");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The whole of stderr is compared, so a second warning or a changed count would fail. 4800
    // frames less the 1200 cut off leaves 3600.
    EXPECT_EQ(result.err, "tovrel process: warning: " + in +
                              ": its header promises 4800 frames, the file holds 3600; those "
                              "were processed\n");
    EXPECT_EQ(TestAudio::read(folder.file("o.wav")).frames(), 3600u);
  }
}

TEST_F(Reports, AStreamOfUnknownLengthIsReadToItsEnd)
{
  // Ogg gives no frame count at its start, and a pipe cannot be searched for its end, so the
  // length is known only once everything has been read.
  TestAudio ogg = TestAudio::noise(48000, 2, 4800, 0.25);
  ogg.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  ogg.write(folder.file("in.ogg"));
  // A WAV written as a recorder streams it: both sizes at their largest.
  TestAudio wav = TestAudio::noise(48000, 2, 4800, 0.25);
  wav.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  wav.write(folder.file("in.wav"));
  std::string streamed = fileContents(folder.file("in.wav"));
  // In a WAV with a 44-byte header, byte 4 starts the RIFF size and byte 40 the size of the data
  // chunk. All bits set is the largest 32-bit value.
  streamed.replace(4, 4, "\xff\xff\xff\xff");
  streamed.replace(40, 4, "\xff\xff\xff\xff");
  // Confirms that the chunk name stands right before the size changed at byte 40. With another
  // chunk in between, the patch would have hit something else.
  ASSERT_EQ(streamed.substr(36, 4), "data");

  for (const std::string& bytes : {fileContents(folder.file("in.ogg")), streamed})
  {
    ToolOptions piped;
    piped.input = bytes;
    const ToolResult result = process("/dev/stdin", "o.wav", {}, piped);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // This is the largest signed 64-bit number, which libsndfile gives as the frame count when the
    // length is unknown. It must not reach the user as if it were a length.
    EXPECT_EQ((result.out + result.err).find("9223372036854775807"), std::string::npos);
    // The duration comes from the frames really read: 4800 at 48000 Hz make 0.100 s.
    EXPECT_NE(result.out.find("stereo, 0.100 s,"), std::string::npos) << result.out;
    EXPECT_EQ(TestAudio::read(folder.file("o.wav")).frames(), 4800u);
  }
}

TEST_F(Reports, ASidechainThatGoesUnheardOrAKeyWithoutOneIsToldOf)
{
  const std::string in = withSamples("in.wav", {});
  TestAudio::noise(48000, 2, 4800, 0.5, 9).write(folder.file("key.wav"));
  const std::string key = folder.file("key.wav");
  // The four cases are the combinations of key file and switch. A warning is due when one is
  // present without the other, and silence when both or neither are.
  const struct
  {
    std::vector<std::string> extra;
    std::string warning; // empty: none
  } cases[] = {
      {{"--sidechain", key},
       "tovrel process: warning: --sidechain " + key +
           " goes unheard while \"External Sidechain\" is 0: the plug-in keys from the input "
           "(--set \"External Sidechain=1\" keys from the sidechain)\n"},
      {{"--set", "External Sidechain=1"},
       "tovrel process: warning: \"External Sidechain\" is 1 but no --sidechain is given: the "
       "plug-in keys from silence\n"},
      {{"--sidechain", key, "--set", "External Sidechain=1"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases)
  {
    const ToolResult result = process(in, "o.wav", c.extra);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Equality instead of a search also catches unwanted extra output, and lets the empty string
    // stand for no warning.
    EXPECT_EQ(result.err, c.warning);
  }
}

TEST_F(Reports, ClippingIsCountedOnlyWhereTheEncodingClips)
{
  // 20 dB above a full-scale-ish sine: far beyond 1.0 at the output.
  TestAudio loud = TestAudio::sine(48000, 2, 9600, 0.9, 440.0);
  // Threshold=10 lies above the peak of about -0.9 dBFS, so the compressor stays out of the way.
  // Output=20 then multiplies by 10, taking 0.9 to about 9.
  loud.write(folder.file("loud.wav"));
  const struct
  {
    const char* out;
    bool clipped;
  } cases[] = {{"o.flac", true}, {"o.mp3", false}, {"o.wav", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    const ToolResult result =
        process(folder.file("loud.wav"), c.out, {"--set", "Output=20", "--set", "Threshold=10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Checks both ways: the clip count must appear for integer FLAC and must be absent for MP3 and
    // float WAV.
    EXPECT_EQ(result.out.find(" samples clipped") != std::string::npos, c.clipped) << result.out;
    const TestAudio output = TestAudio::read(folder.file(c.out));
    // What was not clipped is still there to be seen beyond full scale.
    if (c.clipped)
      EXPECT_LE(output.peak(), 1.0);
    else
      EXPECT_GT(output.peak(), 1.5);
  }
}

TEST_F(Reports, AVeryShortFileGivesNoSpeedOfZero)
{
  // One frame lasts about 21 microseconds, far less than the run itself takes. The speed is then a
  // tiny fraction that a fixed number of decimals would print as 0.
  TestAudio::noise(48000, 2, 1, 0.25).write(folder.file("one.wav"));
  const ToolResult result = process(folder.file("one.wav"), "o.wav");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::smatch speed;
  // The bracket with the speed is optional as a whole. Group 1 tells whether it was printed and
  // group 2 holds the number, which may have a negative exponent.
  const std::regex pattern("\ntime: +[0-9.]+ s( \\(([0-9.e-]+)x real time\\))?\n");
  ASSERT_TRUE(std::regex_search(result.out, speed, pattern)) << result.out;
  if (speed[1].matched)
  {
    EXPECT_GT(std::stod(speed[2]), 0.0) << result.out;
  }
}

TEST_F(Reports, EachSubcommandAnswersHelp)
{
  for (const char* command : {"process", "info", "editor"})
    for (const char* help : {"--help", "-h"})
    {
      SCOPED_TRACE(std::string(command) + " " + help);
      // This test creates no in.wav, so help has to be answered before the input is opened, and
      // even when it comes after other words.
      const ToolResult result = runTovrel({command, "in.wav", help});
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_TRUE(result.out.starts_with("tovrel " + std::string(command) + " ")) << result.out;
      EXPECT_EQ(result.err, "");
    }
}

TEST_F(Reports, ValuesAreDecimalNumbersAndSwitchesTakeOnlyTheirSteps)
{
  const std::string in = withSamples("in.wav", {});
  // The first three spellings are ones that C's strtod would accept: hexadecimal, a leading blank
  // and infinity. An exponent is still decimal, so -1e1 passes as -10. For a switch the value
  // counts, not the spelling: 1.0 is a step, 0.999 is not.
  const struct
  {
    const char* setting;
    const char* error; // null: taken
  } cases[] = {
      {"Threshold=0x10", "value of \"Threshold\": \"0x10\" is not a decimal number"},
      {"Threshold= -10", "value of \"Threshold\": \" -10\" is not a decimal number"},
      {"Threshold=inf", "is not a decimal number"},
      {"Threshold=-1e1", nullptr},
      {"Oversampling=0.5", "value 0.5 of \"Oversampling\" lies between its steps: it takes 0 or 1"},
      {"External Sidechain=0.999", "lies between its steps: it takes 0 or 1"},
      {"Oversampling=1.0", nullptr},
      {"9=0", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.setting);
    const ToolResult result = process(in, "o.wav", {"--set", c.setting});
    if (!c.error)
    {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      // Clears the output of an accepted setting, so that the check for a missing file in a later
      // refused case is not upset by it.
      fs::remove(folder.file("o.wav"));
      continue;
    }
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    // One newline means one line of message: a refusal must not bring the usage text or a second
    // error along.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(folder.file("o.wav")));
  }
}

TEST_F(Reports, CtrlCStopsTheWorkWithExitCode130AndLeavesNothing)
{
  // A stream that never ends: the tool stops only when told to.
  TestAudio wav = TestAudio::noise(48000, 2, 4800, 0.25);
  wav.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  wav.write(folder.file("in.wav"));
  // Keeps just the 44-byte header. With both sizes at their largest the tool has no reason to stop
  // by itself while the endless input goes on.
  std::string header = fileContents(folder.file("in.wav")).substr(0, 44);
  header.replace(4, 4, "\xff\xff\xff\xff");
  header.replace(40, 4, "\xff\xff\xff\xff");
  // Tells when the signal may be sent. Sent too early, it would meet the default action, and the
  // process would die without its message or its own exit code.
  const auto writing = [&]
  {
    // Its temporary file: the tool is processing, with its handler in place.
    for (const auto& name : folder.names())
      if (name.starts_with(".o.wav.tovrel-"))
        return true;
    return false;
  };
  for (const int signal : {SIGINT, SIGTERM})
  {
    SCOPED_TRACE(signal);
    ToolOptions endless;
    endless.input = header;
    endless.endlessInput = true;
    endless.signalWhen = writing;
    endless.signal = signal;
    const ToolResult result = process("/dev/stdin", "o.wav", {}, endless);
    // The shell's convention of 128 plus the signal number: 130 for SIGINT, which is 2, and 143
    // for SIGTERM, which is 15.
    EXPECT_EQ(result.exitCode, 128 + signal);
    EXPECT_EQ(result.err, "tovrel process: interrupted\n");
    EXPECT_EQ(result.out, "");
    // Neither the output nor its temporary file may remain. The second turn relies on this too: a
    // leftover temporary file would make the condition true before the tool had started its work.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
  }
}

TEST_F(Reports, InfoKeepsItsColumnsWhateverTheirWidth)
{
  const ToolResult result = runTovrel({"info", "--plugin", tovrelBundle()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Starts at the "parameters: " line; the 1 skips the newline found in front of it. The two reads
  // below take that line and then the column headings, leaving the loop with the rows.
  std::istringstream lines(result.out.substr(result.out.find("\nparameters: ") + 1));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  // The headings set the columns, so the test holds for any width the table takes, as long as the
  // rows line up with them.
  const size_t range = line.find("range");
  const size_t flags = line.find("flags");
  ASSERT_NE(range, std::string::npos) << line;
  int rows = 0;
  // Reads to the end of the output, so whatever follows the table would be checked and counted as
  // a row as well.
  while (std::getline(lines, line))
  {
    SCOPED_TRACE(line);
    ++rows;
    // Every range begins under "range" after a blank, every flag list under "flags".
    EXPECT_EQ(line[range - 1], ' ');
    EXPECT_NE(line[range], ' ');
    EXPECT_EQ(line[flags - 1], ' ');
    // Eight is the length of "automate", the flag each row's list must begin with.
    EXPECT_EQ(line.substr(flags, 8), "automate");
  }
  // The count guards against an empty table, for which the loop would check nothing. It has to
  // follow when the bundle gains or loses a listed parameter.
  EXPECT_EQ(rows, 11);
  EXPECT_NE(result.out.find("(Oversampling Off)"), std::string::npos);
}
