// tovrel info: what a host sees of a plug-in, here Debian's zam-plugins.

#include "ToolRun.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{

// Runs the tool's info and help commands and matches their standard output line by line against
// regular expressions. The plug-in tests skip when the plug-in isn't installed, and check the exit
// code first, since a failed run has no listing to match.
void expectLine(const std::string& out, const std::string& pattern)
{
  // The added ends make the pattern cover a whole line, and a dot doesn't match a newline, so a
  // match can't run on into the next. Literal brackets and bars need escaping; a bare bar would
  // split the wrapped expression into alternatives.
  EXPECT_TRUE(std::regex_search(out, std::regex("(^|\\n)" + pattern + "(\\n|$)")))
      << "no line matching " << pattern << " in\n"
      << out;
}

} // namespace

TEST(Info, ShowsTheClassesBusesAndParametersOfAPlugin)
{
  const std::string zam = systemPlugin("ZamCompX2");
  if (zam.empty())
    GTEST_SKIP() << "zam-plugins is not installed";
  const ToolResult result = runTovrel({"info", "--plugin", zam});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  expectLine(result.out, "factory:  vendor \"Damien Zammit\".*");
  expectLine(result.out, "class 0:  \"ZamCompX2\" \\(Audio Module Class\\), cid [0-9A-F]{32}, .*"
                         "subcategories \"Fx\\|Dynamics\\|Stereo\".*");
  expectLine(result.out, "class 1:  \"ZamCompX2\" \\(Component Controller Class\\).*");
  expectLine(result.out, "instance: \"ZamCompX2\", separate edit controller");
  expectLine(result.out, "bus:      input 0 \"Audio Input\", main, stereo, default active");
  // Ends after "mono", so the line would no longer match if "default active" followed.
  expectLine(result.out, "bus:      input 1 \"Sidechain Input\", aux, mono");
  expectLine(result.out, "bus:      output 0 \"Audio Output\", main, stereo, default active");
  expectLine(result.out, "samples:  32-bit");
  expectLine(result.out, "latency:  0 samples.*");
  expectLine(result.out, "parameters: 14");
  // id, title, units, steps, default and its text, range, flags
  expectLine(result.out,
             "  7 +\"Threshold\" +dB +0  1\\.000000  \\(0\\.000000\\) +-80 \\.\\. 0 +automate");
  // The default is shown normalized, then as text: (4 - 1) / (20 - 1) = 0.157895.
  expectLine(result.out,
             "  6 +\"Ratio\" +- +0  0\\.157895  \\(4\\.000000\\) +1 \\.\\. 20 +automate");
  expectLine(result.out,
             "  11 +\"Sidechain\" +- +1  0\\.000000  \\(0\\.000000\\) +0 \\.\\. 1 +automate");
  expectLine(result.out, "  12 +\"Gain Reduction\" +dB +0 .* read-only");
  // In VST3 a step count of 2 means three entries.
  expectLine(result.out, "  2 +\"Current Program\" +- +2 .* automate,list,hidden,program");
}

TEST(Info, ShowsTheLatencyThatAPluginReports)
{
  const std::string maxim = systemPlugin("ZaMaximX2");
  if (maxim.empty())
    GTEST_SKIP() << "zam-plugins is not installed";
  const ToolResult result = runTovrel({"info", "--plugin", maxim});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  expectLine(result.out, "latency:  480 samples, tail 0 samples .*");
}

TEST(Help, ListsEverySubcommand)
{
  const ToolResult result = runTovrel({"help"});
  ASSERT_EQ(result.exitCode, 0);
  // This usage line must end after the bracket; the next may go on with options.
  expectLine(result.out, "tovrel info \\[--plugin PATH\\]");
  expectLine(result.out, "tovrel process IN OUT .*");
}
