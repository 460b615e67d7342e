/*
 * Each case gives Arguments a word list and the option names it accepts, then reads positionals
 * and values back, while the number parsers are called directly. Refusals arrive as ToolError, and
 * the option cases also compare its text.
 */
#include "Arguments.h"
#include "ToolError.h"

#include <gtest/gtest.h>

using tovrel::Arguments;
using tovrel::ToolError;

TEST(Arguments, SeparatesOptionsInBothFormsFromPositionalsInOrder)
{
  // Only the first equals sign after the name splits, so --set=B=2 yields B=2.
  const Arguments args({"in.wav", "--set", "A=1", "out.wav", "--set=B=2", "--block", "64"},
                       {"set", "block"});
  EXPECT_EQ(args.positionals(), (std::vector<std::string>{"in.wav", "out.wav"}));
  EXPECT_EQ(args.values("set"), (std::vector<std::string>{"A=1", "B=2"}));
  EXPECT_EQ(args.value("block"), "64");
  // Asking for a name outside the accepted list gives nullopt instead of throwing.
  EXPECT_EQ(args.value("plugin"), std::nullopt);
}

TEST(Arguments, TheLastOfARepeatedOptionCounts)
{
  const Arguments args({"--bits", "32", "--bits", "64"}, {"bits"});
  EXPECT_EQ(args.value("bits"), "64");
}

TEST(Arguments, DoubleDashEndsTheOptions)
{
  // Without the bare double dash, --odd name.wav would be refused as an unknown option; the dash
  // pair itself is not kept as a positional.
  const Arguments args({"--block", "8", "--", "--odd name.wav", "-"}, {"block"});
  EXPECT_EQ(args.positionals(), (std::vector<std::string>{"--odd name.wav", "-"}));
  EXPECT_EQ(args.value("block"), "8");
}

TEST(Arguments, RefusesUnknownOptionsAndMissingValues)
{
  const struct
  {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"in.wav", "--frobnicate", "1"}, "unknown option --frobnicate"},
      {{"in.wav", "--block"}, "option --block needs a value"},
      {{"--blocks=4"}, "unknown option --blocks"},
  };
  for (const auto& c : cases)
  {
    try
    {
      // Parsing happens in the constructor, so the next line is reached only if nothing was
      // thrown.
      Arguments(c.words, {"block"});
      ADD_FAILURE() << "accepted " << c.message;
    }
    catch (const ToolError& error)
    {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(Arguments, ParsesNumbersAndRefusesTheRest)
{
  EXPECT_EQ(tovrel::parseNumber("-12.5", "x"), -12.5);
  EXPECT_EQ(tovrel::parseNumber("1e-3", "x"), 0.001);
  EXPECT_EQ(tovrel::parseNumber("+.5", "x"), 0.5);
  EXPECT_EQ(tovrel::parseNumber("7.", "x"), 7.0);
  EXPECT_EQ(tovrel::parseWholeNumber("512", "--block", 1, 65536), 512);
  // Decimal notation only: no hexadecimal, no blanks, no words.
  for (const char* text : {"", "abc", "1.5dB", "nan", "inf", "-inf", "1e999", "0x10", "0X1p4", " 5",
                           "5 ", "1e", ".", "infinity", "1,5"})
    EXPECT_THROW(tovrel::parseNumber(text, "x"), ToolError) << text;
  // 0 and 65537 sit just outside the bounds, and the twenty-digit number exceeds 64 bits, so
  // overflow has to throw, not wrap.
  for (const char* text : {"", "0", "65537", "1.5", "-3", "12x", "99999999999999999999"})
    EXPECT_THROW(tovrel::parseWholeNumber(text, "--block", 1, 65536), ToolError) << text;
}
