// Every error: one line naming the cause on stderr, nothing on stdout, a non-zero exit code, and
// no output file, whole or partial, left behind.

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

// Runs the tool with arguments that must fail and checks what each run leaves behind. A test lists
// its cases as rows with placeholders for paths; expectError expands them, notes the names in the
// scratch folder, runs the tool, and compares exit code, message, both streams and the names
// afterwards. SetUp writes the input sounds anew for every test. Tests that need a plug-in must
// skip before they use its placeholder, which would otherwise expand to an empty path.
struct ErrorCase
{
  std::vector<std::string> arguments; // "{dir}/" and "{zam}" are replaced
  std::string message;                // a part of the one line; "{dir}/" is replaced
  // Rows that leave this out expect 1; a missing or unknown command gives 2.
  int exitCode = 1;
};

class ToolErrors : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each sound after this one departs from it in what its error needs: three channels, 44100 Hz
    // against 48000, or 4000 frames against 4800.
    TestAudio::noise(48000, 2, 4800, 0.5).write(folder.file("in.wav"));
    TestAudio::noise(48000, 3, 4800, 0.5).write(folder.file("three.wav"));
    TestAudio::noise(44100, 1, 4800, 0.5).write(folder.file("sc44100.wav"));
    TestAudio::noise(48000, 1, 4000, 0.5).write(folder.file("scshort.wav"));
    std::ofstream(folder.file("text.wav")) << "not a sound\n";
    // A FLAC file cut in the middle: its header promises more frames than it holds.
    TestAudio cut = TestAudio::noise(48000, 2, 48000, 0.5);
    cut.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    cut.write(folder.file("cut.flac"));
    std::filesystem::resize_file(folder.file("cut.flac"),
                                 std::filesystem::file_size(folder.file("cut.flac")) / 2);
  }

  // Replaces a placeholder wherever it occurs, so a message that names the folder twice gets both
  // paths. The search restarts at the front after each replacement, so a path that contained its
  // own key would keep the loop running for ever.
  std::string expand(std::string text) const
  {
    // The first element spells out the pair type because the list's type is deduced from it; the
    // bare braces after it offer nothing to deduce from.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{dir}/", folder.file("")},
                                     {"{zam}", systemPlugin("ZamCompX2")},
                                     {"{maxim}", systemPlugin("ZaMaximX2")}})
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), value);
    return text;
  }

  void expectError(const ErrorCase& c)
  {
    std::vector<std::string> arguments;
    std::string shown;
    for (const auto& word : c.arguments)
    {
      arguments.push_back(expand(word));
      shown += word + " ";
    }
    // Taken just before the run, so that files a test placed itself, such as an earlier out.wav,
    // count as expected. Only names are compared; a test that cares about contents must read them.
    const auto before = folder.names();
    const ToolResult result = runTovrel(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    EXPECT_NE(result.err.find(expand(c.message)), std::string::npos)
        << shown << "\nsaid: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(folder.names(), before) << shown << ": files left behind";
  }

  ScratchFolder folder;
};

} // namespace

TEST_F(ToolErrors, BadFilesArgumentsAndBundles)
{
  // Messages are matched as parts of the line, so one ending in a colon and a space leaves the
  // cause after it unchecked.
  const ErrorCase cases[] = {
      {{"process", "{dir}/missing.wav", "{dir}/out.wav"},
       "cannot read {dir}/missing.wav: No such file or directory"},
      {{"process", "{dir}/text.wav", "{dir}/out.wav"}, "cannot read {dir}/text.wav: "},
      {{"process", "{dir}/", "{dir}/out.wav"}, "cannot read {dir}/: "},
      {{"process", "{dir}/three.wav", "{dir}/out.wav"},
       "three.wav has 3 channels; only mono and stereo files can be played"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--sidechain", "{dir}/sc44100.wav"},
       "sidechain {dir}/sc44100.wav has 44100 Hz, {dir}/in.wav has 48000 Hz"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--sidechain", "{dir}/scshort.wav"},
       "sidechain {dir}/scshort.wav is 4000 frames long, {dir}/in.wav is 4800"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--sidechain", "{dir}/missing.wav"},
       "cannot read {dir}/missing.wav"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--plugin", "{dir}/missing.vst3"},
       "cannot load plug-in {dir}/missing.vst3: No such file or directory"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--plugin", "{dir}/text.wav"},
       "cannot load plug-in {dir}/text.wav: "},
      {{"info", "--plugin", "{dir}/text.wav"}, "cannot load plug-in {dir}/text.wav: "},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--block", "0"},
       "--block must be a whole number from 1 to 65536, not \"0\""},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--block", "many"}, "--block must be"},
      {{"process", "{dir}/in.wav"}, "expected IN and OUT"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--loud"}, "unknown option --loud"},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--set"}, "option --set needs a value"},
      {{"info", "extra"}, "unexpected argument \"extra\""},
      {{"frobnicate"}, "unknown command \"frobnicate\"", 2},
      {{}, "no command given", 2},
  };
  for (const auto& c : cases)
    expectError(c);
}

TEST_F(ToolErrors, BadParametersSampleSizesAndLayouts)
{
  if (systemPlugin("ZamCompX2").empty() || systemPlugin("ZaMaximX2").empty())
    GTEST_SKIP() << "zam-plugins is not installed";
  const std::vector<std::string> run = {"process", "{dir}/in.wav", "{dir}/out.wav", "--plugin",
                                        "{zam}"};
  // Copies the base command for each row, so options don't pile up from row to row.
  auto with = [&](std::vector<std::string> extra)
  {
    std::vector<std::string> words = run;
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  };
  // 5 and -80.5 step over either end of -80 to 0. NaN compares false with both bounds, so a plain
  // range check could let it through; it has to fail as a number. "Threshold=" has a name and
  // fails on its empty value, while "=3" has no name and fails as NAME=VALUE. The row with 99 puts
  // a valid setting first, so checking the first one alone isn't enough.
  const ErrorCase cases[] = {
      {with({"--set", "Loudness=3"}), "unknown parameter \"Loudness\"; known: \"Buffer Size\""},
      {with({"--set", "Loudness=3"}), "\"Threshold\" (7), \"Makeup\" (8)"},
      {with({"--set", "threshold=-10"}), "unknown parameter \"threshold\""},
      {with({"--set", "Threshold=5"}), "value 5 of \"Threshold\" is out of range -80 to 0 dB"},
      {with({"--set", "Threshold=-80.5"}), "value -80.5 of \"Threshold\" is out of range"},
      {with({"--set", "Ratio=0.5"}), "value 0.5 of \"Ratio\" is out of range 1 to 20"},
      {with({"--set", "Threshold=loud"}),
       "value of \"Threshold\": \"loud\" is not a decimal number"},
      {with({"--set", "Threshold=nan"}), "\"nan\" is not a decimal number"},
      {with({"--set", "Threshold="}), "\"\" is not a decimal number"},
      {with({"--set", "Threshold"}), "--set needs NAME=VALUE, not \"Threshold\""},
      {with({"--set", "=3"}), "--set needs NAME=VALUE, not \"=3\""},
      {with({"--set", "Gain Reduction=1"}), "parameter \"Gain Reduction\" is read-only"},
      {with({"--set", "Threshold=-10", "--set", "99=1"}), "unknown parameter \"99\""},
      {with({"--bits", "64"}), "the plug-in cannot process 64-bit samples"},
      {with({"--bits", "16"}), "--bits must be 32 or 64, not \"16\""},
      {{"process", "{dir}/in.wav", "{dir}/out.wav", "--plugin", "{maxim}", "--sidechain",
        "{dir}/in.wav"},
       "the plug-in has no sidechain input"},
      {{"process", "{dir}/cut.flac", "{dir}/out.wav", "--plugin", "{zam}"},
       "cannot read {dir}/cut.flac: "},
  };
  for (const auto& c : cases)
    expectError(c);
}

TEST_F(ToolErrors, AnErrorDuringProcessingLeavesAnExistingOutputAsItWas)
{
  if (systemPlugin("ZamCompX2").empty())
    GTEST_SKIP() << "zam-plugins is not installed";
  std::ofstream(folder.file("out.wav")) << "the previous take\n";
  expectError({{"process", "{dir}/cut.flac", "{dir}/out.wav", "--plugin", "{zam}"},
               "cannot read {dir}/cut.flac: "});
  // expectError has only seen that the name is still there. If the file can't be opened, line
  // stays empty and the comparison fails.
  std::ifstream kept(folder.file("out.wav"));
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "the previous take");
}

TEST_F(ToolErrors, AnOutputFolderThatDoesNotExist)
{
  if (systemPlugin("ZamCompX2").empty())
    GTEST_SKIP() << "zam-plugins is not installed";
  // The folder "none" is never created; a tool that made it would fail the comparison of names.
  expectError({{"process", "{dir}/in.wav", "{dir}/none/out.wav", "--plugin", "{zam}"},
               "cannot write {dir}/none/out.wav: No such file or directory"});
}

TEST_F(ToolErrors, ADamagedModuleIsRefusedInOneLineBeforeItIsLoaded)
{
  if (tovrelBundle().empty())
    GTEST_SKIP() << "the build has no Tovrel bundle";
  const std::string bundle = folder.file("Cut.vst3");
  std::filesystem::copy(tovrelBundle(), bundle, std::filesystem::copy_options::recursive);
  const std::string so = bundle + "/Contents/x86_64-linux/Cut.so";
  // A VST3 bundle's module carries the bundle's name, so it is renamed along with the copy.
  std::filesystem::rename(bundle + "/Contents/x86_64-linux/Tovrel.so", so);
  const auto whole = std::filesystem::file_size(so);
  const std::string original = [&]
  {
    std::ifstream in(so, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();

  const std::vector<std::vector<std::string>> commands = {
      {"info", "--plugin", "{dir}/Cut.vst3"},
      {"process", "{dir}/in.wav", "{dir}/out.wav", "--plugin", "{dir}/Cut.vst3"},
      {"editor", "--plugin", "{dir}/Cut.vst3", "--screenshot", "{dir}/out.png"},
  };
  // Within the ELF header, within the program headers, within the segments; all that the
  // loader would map without a word, the first touch beyond the end ending the tool (SIGBUS).
  for (const uintmax_t size : {0, 40, 300, 1000, 100000, 290000})
  {
    // resize_file can also lengthen a file: with a module smaller than size it would append zeros
    // instead of cutting.
    ASSERT_LT(size, whole);
    std::filesystem::resize_file(so, size);
    for (const auto& command : commands)
      expectError({command, "cannot load plug-in {dir}/Cut.vst3: {dir}/Cut.vst3/Contents/"
                            "x86_64-linux/Cut.so is damaged: it is cut short"});
    // Restores the whole module before the next cut. Without this, going from 0 to 40 would give
    // 40 zero bytes instead of the first 40 bytes of the ELF header.
    std::ofstream(so, std::ios::binary) << original;
  }
  // Cut in its section headers only, which no loader reads: it loads.
  std::filesystem::resize_file(so, whole - 1);
  // Gets the real path, since only expectError expands placeholders. Success with one byte missing
  // shows that the refusal isn't triggered by just any missing byte.
  const ToolResult result = runTovrel({"info", "--plugin", bundle});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}
