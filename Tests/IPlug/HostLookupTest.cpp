/*
 * Checks how a host's name is turned into its numeric identifier. The lookup ignores case, finds a
 * keyword anywhere inside the name and takes the first match in list order, so the order of the
 * keywords is part of the behaviour. One table covers each keyword alone, a second covers names
 * where order or a partial match decides.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "IPlugUtilities.h"

using iplug::LookUpHost;

namespace
{

// In the second table the keyword field holds a whole host name instead of a bare keyword.
struct KeywordRow
{
  const char* keyword;
  int id;
};

// Every keyword, in the order they are tested, with the identifier it gives.
const KeywordRow kKeywords[] = {
    {"reaper", 1},         {"protools", 2},
    {"cubase", 3},         {"nuendo", 4},
    {"cakewalk", 5},       {"vegas", 6},
    {"fruity", 7},         {"samplitude", 8},
    {"live", 9},           {"tracktion", 10},
    {"ntracks", 11},       {"melodyne", 12},
    {"vstmanlib", 13},     {"aulab", 14},
    {"forte", 15},         {"chainer", 16},
    {"audition", 17},      {"orion", 18},
    {"bias", 19},          {"sawstudio", 20},
    {"logic", 21},         {"garageband", 22},
    {"digital", 23},       {"audiomulch", 25},
    {"presonus", 26},      {"vst3plugintesthost", 27},
    {"ardour", 28},        {"renoise", 29},
    {"openmpt", 30},       {"wavelab elements", 32},
    {"wavelab", 31},       {"twistedwave", 33},
    {"bitwig studio", 34}, {"reason", 35},
    {"gwvst", 36},         {"waveform", 37},
    {"audacity", 38},      {"acoustica", 39},
    {"plugindoctor", 40},  {"izotope rx", 41},
    {"savihost", 42},      {"blue cat's vst host", 43},
    {"mixbus", 45},        {"standalone", 24},
    {"www", 44},
};

// std::toupper needs a value in the unsigned char range, hence the inner cast for a possibly
// negative char.
std::string Upper(const char* s)
{
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST(LookUpHostTest, EveryKeywordGivesItsIdentifierInAnyCase)
{
  for (const KeywordRow& row : kKeywords)
  {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(LookUpHost(row.keyword), row.id);
    EXPECT_EQ(LookUpHost(Upper(row.keyword).c_str()), row.id);
    // Text on both sides shows that a keyword need not start or end the name.
    EXPECT_EQ(LookUpHost((std::string("My ") + row.keyword + " 2.0").c_str()), row.id);
  }
}

TEST(LookUpHostTest, IdentifiersThatOtherCodeTestsFor)
{
  EXPECT_EQ(iplug::kHostArdour, 28);
  EXPECT_EQ(iplug::kHostWaveLab, 31);
  EXPECT_EQ(iplug::kHostMixbus, 45);
  EXPECT_EQ(iplug::kHostUninit, -1);
  EXPECT_EQ(iplug::kHostUnknown, 0);
}

TEST(LookUpHostTest, FirstKeywordInListOrderWins)
{
  // "Mixbus Live" contains two keywords and gives 9, because "live" is tested before "mixbus".
  // "wavelab elements" must likewise come before "wavelab", or the shorter keyword would catch
  // both products. "Bitwig" alone stays unknown since the keyword includes "studio".
  const KeywordRow rows[] = {
      {"Mixbus Live", iplug::kHostAbletonLive},
      {"Harrison Mixbus 32C", iplug::kHostMixbus},
      {"ARDOUR", iplug::kHostArdour},
      {"Ardour 8.4", iplug::kHostArdour},
      {"WaveLab Elements 12", iplug::kHostWaveLabElements},
      {"WaveLab Pro 12", iplug::kHostWaveLab},
      {"wavelab", iplug::kHostWaveLab},
      {"Bitwig Studio", iplug::kHostBitwig},
      {"Bitwig", iplug::kHostUnknown},
      {"Standalone REAPER", iplug::kHostReaper},
      {"Carla", iplug::kHostUnknown},
      {"", iplug::kHostUnknown},
  };
  for (const KeywordRow& row : rows)
  {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(LookUpHost(row.keyword), row.id);
  }
  EXPECT_EQ(LookUpHost(nullptr), iplug::kHostUnknown);
}

} // namespace
