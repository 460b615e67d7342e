/*
 * Tests how a channel string such as "1.2-2" becomes a list of bus configurations, and how a
 * processor answers questions about that list. Spaces separate configurations, a dash separates
 * inputs from outputs, and dots separate the channel counts of the buses on one side. The parsing
 * tests call ParseChannelIOStr directly; the others build a processor through MakeConfig and ask
 * it for limits, matching indices and bus names. An index refers to the position of a
 * configuration in the string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPlugProcessor.h"
#include "TestProcessor.h"
#include "TovrelParams.h"

using iplug::IOConfig;
using iplug::IPlugProcessor;
using iplug::kInput;
using iplug::kOutput;

namespace
{

// Lists the channel count of each bus in one direction, so a configuration can be compared with a
// plain vector. A direction without buses gives an empty one.
std::vector<int> Counts(const IOConfig& config, iplug::ERoute direction)
{
  std::vector<int> counts;
  for (int b = 0; b < config.NBuses(direction); ++b)
    counts.push_back(config.NChansOnBusSAFE(direction, b));
  return counts;
}

TEST(ConfigTest, FieldsKeepTheConstructorOrder)
{
  // Several fields hold plain numbers or strings, so two swapped constructor arguments could still
  // compile; comparing the values shows such a mix-up.
  const iplug::Config c = MakeConfig(kTovrelChannelIO);
  EXPECT_EQ(c.nParams, 10);
  EXPECT_EQ(c.nPresets, 1);
  EXPECT_STREQ(c.channelIOStr, kTovrelChannelIO);
  EXPECT_STREQ(c.mfrName, "Quillmere");
  EXPECT_EQ(c.vendorVersion, 65536);
  EXPECT_EQ(c.uniqueID, 0x54767231); // 'Tvr1'
  EXPECT_EQ(c.mfrID, 0x516D7265);    // 'Qmre'
  EXPECT_TRUE(c.plugDoesChunks);
  EXPECT_EQ(c.plugWidth, 416);
  EXPECT_EQ(c.plugMaxHeight, 1556);
  EXPECT_FALSE(c.plugHostResize);
  EXPECT_STREQ(c.bundleID, "com.quillmere.vst3.Tovrel");
}

TEST(ParseChannelIOStrTest, TovrelList)
{
  std::vector<IOConfig> configs;
  // Starting at -1 shows whether the parser wrote each result.
  int inChans = -1, outChans = -1, inBuses = -1, outBuses = -1;
  EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(kTovrelChannelIO, configs, inChans, outChans, inBuses,
                                              outBuses),
            8);
  // The totals are maxima over the whole list: the last configuration has 2 + 2 = 4 input channels
  // on two buses.
  EXPECT_EQ(inChans, 4);
  EXPECT_EQ(outChans, 2);
  EXPECT_EQ(inBuses, 2);
  EXPECT_EQ(outBuses, 1);
  // Each row holds the input counts and then the output counts, in the order of the string.
  const std::vector<std::vector<int>> expected[8] = {
      {{1}, {1}},    {{1, 1}, {1}}, {{1, 2}, {1}}, {{1, 2}, {2}},
      {{2, 1}, {1}}, {{2, 1}, {2}}, {{2}, {2}},    {{2, 2}, {2}},
  };
  ASSERT_EQ(configs.size(), 8u);
  for (int i = 0; i < 8; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(Counts(configs[i], kInput), expected[i][0]);
    EXPECT_EQ(Counts(configs[i], kOutput), expected[i][1]);
    EXPECT_EQ(configs[i].GetBusInfo(kOutput, 0)->mDirection, kOutput);
    EXPECT_EQ(configs[i].GetBusInfo(kOutput, 1), nullptr);
  }
}

struct OddRow
{
  const char* str;
  int nConfigs;
  std::vector<int> firstIn;
  std::vector<int> firstOut;
};

// A count of 0 means no bus on that side, and 128 is the largest count accepted. A malformed entry
// is dropped without stopping the parse, so "1-1 bad 2-2" still yields two. An entry needs exactly
// one dash and a number or a single star for each bus.
const OddRow kOdd[] = {
    {"*-*", 1, {iplug::kWildcardChannels}, {iplug::kWildcardChannels}},
    {"0-2", 1, {}, {2}},
    {"2-0", 1, {2}, {}},
    {"2.0-2", 1, {2}, {2}},
    {"  2-2    1-1 ", 2, {2}, {2}},
    {"1-1 bad 2-2", 2, {1}, {1}},
    {"128-1", 1, {128}, {1}},
    {"*", 0, {}, {}},
    {"0", 0, {}, {}},
    {"", 0, {}, {}},
    {"   ", 0, {}, {}},
    {"garbage", 0, {}, {}},
    {"1-", 0, {}, {}},
    {"-1", 0, {}, {}},
    {"1--1", 0, {}, {}},
    {"1-1-1", 0, {}, {}},
    {"1.-1", 0, {}, {}},
    {".1-1", 0, {}, {}},
    {"1..2-1", 0, {}, {}},
    {"1.x-2", 0, {}, {}},
    {"+1-1", 0, {}, {}},
    {"129-1", 0, {}, {}},
    {"99999999999999999999-1", 0, {}, {}},
    {"**-1", 0, {}, {}},
};

TEST(ParseChannelIOStrTest, OddStrings)
{
  for (const OddRow& row : kOdd)
  {
    SCOPED_TRACE(std::string("\"") + row.str + "\"");
    std::vector<IOConfig> configs(3); // replaced, not appended to
    int inChans, outChans, inBuses, outBuses;
    EXPECT_EQ(
        IPlugProcessor::ParseChannelIOStr(row.str, configs, inChans, outChans, inBuses, outBuses),
        row.nConfigs);
    ASSERT_EQ(static_cast<int>(configs.size()), row.nConfigs);
    if (row.nConfigs > 0)
    {
      EXPECT_EQ(Counts(configs[0], kInput), row.firstIn);
      EXPECT_EQ(Counts(configs[0], kOutput), row.firstOut);
    }
    else
    {
      // The four results start uninitialised, so the parser has to set them to 0 even when nothing
      // is accepted.
      EXPECT_EQ(inChans + outChans + inBuses + outBuses, 0);
    }
  }
  std::vector<IOConfig> configs;
  int a, b, c, d;
  // A null string is handled like an empty one.
  EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(nullptr, configs, a, b, c, d), 0);
}

class TovrelChannelIOTest : public ::testing::Test
{
protected:
  // GoogleTest constructs a new fixture object for each test, so no test sees a processor changed
  // by another.
  IPlugProcessor mProcessor{MakeConfig(kTovrelChannelIO)};
};

TEST_F(TovrelChannelIOTest, BusLimitsAndSlots)
{
  // -2 is never a valid answer, since -1 already stands for no configuration; a value left
  // unwritten would show.
  int idx = -2;
  EXPECT_EQ(mProcessor.MaxNBuses(kInput, &idx), 2);
  EXPECT_EQ(idx, 7); // the last of the configurations with two input buses
  EXPECT_EQ(mProcessor.MaxNBuses(kOutput, &idx), 1);
  EXPECT_EQ(idx, 7);
  EXPECT_EQ(mProcessor.MaxNBuses(kInput), 2);
  // The largest count for this bus position in any configuration. A bus index outside the list
  // gives 0.
  EXPECT_EQ(mProcessor.MaxNChannelsForBus(kInput, 0), 2);
  EXPECT_EQ(mProcessor.MaxNChannelsForBus(kInput, 1), 2);
  EXPECT_EQ(mProcessor.MaxNChannelsForBus(kInput, 2), 0);
  EXPECT_EQ(mProcessor.MaxNChannelsForBus(kOutput, 0), 2);
  EXPECT_EQ(mProcessor.MaxNChannelsForBus(kOutput, -1), 0);
  EXPECT_EQ(mProcessor.MaxNChannels(kInput), 4);
  EXPECT_EQ(mProcessor.MaxNChannels(kOutput), 2);
  EXPECT_EQ(mProcessor.NIOConfigs(), 8);
  EXPECT_NE(mProcessor.GetIOConfig(7), nullptr);
  EXPECT_EQ(mProcessor.GetIOConfig(8), nullptr);
  EXPECT_EQ(mProcessor.GetIOConfig(-1), nullptr);
}

TEST(MaxNBusesTest, LastConfigWithTheMostBusesAndEmptyList)
{
  // The input bus counts are 2, 2 and 1, so the tie goes to the later configuration, index 1. On
  // the output side they are 1, 2 and 1, which gives index 1 as well.
  IPlugProcessor picky(MakeConfig("2.2-1 1.1-2.2 1-1"));
  int idx = -2;
  EXPECT_EQ(picky.MaxNBuses(kInput, &idx), 2);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(picky.MaxNBuses(kOutput, &idx), 2);
  EXPECT_EQ(idx, 1);
  IPlugProcessor none(MakeConfig(""));
  EXPECT_EQ(none.MaxNBuses(kInput, &idx), 0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(none.MaxNChannels(kInput), 0);
}

struct MatchRow
{
  std::vector<int> in;
  std::vector<int> out;
  int idx;
};

// A match needs the same number of buses and the same count on each, in order: {1, 2} and {2, 1}
// find different entries. Neither an empty side nor a bus of 0 channels matches here, and -1 means
// that nothing fits.
const MatchRow kMatches[] = {
    {{1}, {1}, 0},     {{1, 1}, {1}, 1},  {{1, 2}, {1}, 2}, {{1, 2}, {2}, 3}, {{2, 1}, {1}, 4},
    {{2, 1}, {2}, 5},  {{2}, {2}, 6},     {{2, 2}, {2}, 7}, {{1}, {2}, -1},   {{2}, {1}, -1},
    {{}, {2}, -1},     {{2}, {}, -1},     {{}, {}, -1},     {{6}, {2}, -1},   {{2, 2, 2}, {2}, -1},
    {{2}, {2, 2}, -1}, {{2, 2}, {1}, -1}, {{0}, {0}, -1},
};

TEST_F(TovrelChannelIOTest, ConfigWithChannelCounts)
{
  for (const MatchRow& row : kMatches)
  {
    SCOPED_TRACE(::testing::Message() << "expected " << row.idx);
    EXPECT_EQ(mProcessor.GetIOConfigWithChanCounts(row.in, row.out), row.idx);
  }
}

TEST(GetIOConfigWithChanCountsTest, WildcardMatchesAnyCount)
{
  IPlugProcessor processor(MakeConfig("1-1 *-2"));
  // A star stands for any channel count on one bus, not for any number of buses, so {6} matches
  // but {6, 1} does not. For {1} to {2}, the first entry fails on its output and the search goes
  // on to the star.
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({6}, {2}), 1);
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({1}, {2}), 1);
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({1}, {1}), 0);
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({6, 1}, {2}), -1);
}

struct BusNameRow
{
  iplug::ERoute direction;
  int busIdx;
  int nBuses;
  const char* name;
};

// A lone bus takes the name of its direction, and a pair of inputs becomes Main and Aux. Other
// combinations use the direction and the index, including a pair of outputs and a bus count of 0.
const BusNameRow kBusNames[] = {
    {kInput, 0, 1, "Input"},     {kInput, 0, 2, "Main"},      {kInput, 1, 2, "Aux"},
    {kOutput, 0, 1, "Output"},   {kInput, 2, 3, "Input 2"},   {kInput, 0, 0, "Input 0"},
    {kOutput, 1, 2, "Output 1"}, {kOutput, 0, 3, "Output 0"},
};

TEST_F(TovrelChannelIOTest, BusNames)
{
  for (const BusNameRow& row : kBusNames)
  {
    SCOPED_TRACE(row.name);
    // The old text must be replaced, not appended to.
    WDL_String name("old");
    mProcessor.GetBusName(row.direction, row.busIdx, row.nBuses, name);
    EXPECT_STREQ(name.Get(), row.name);
  }
}

} // namespace
