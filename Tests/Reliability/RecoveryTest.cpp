// The audio path after a non-finite sample, through the plug-in: the outputs are finite again
// within the half-band filters' history once the input is finite again, and they match the
// reference with its recovery mode (within the vector math's tolerance, AudioCheck.h) before,
// during and after. On finite input the plug-in still matches the literal reference.

#include "AudioCheck.h"
#include "ReferenceTovrel.h"
#include "Support/DirectPlug.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using reference::ReferenceTovrel;
using reliability::DirectPlug;

namespace
{

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Plain values of a working set-up, with the normalised values a host sends for them.
struct Setting
{
  ParamID id;
  double normalized;
};

// Sends the settings with the next block and gives the reference the plain values that the
// plug-in's parameters will hold.
void apply(DirectPlug& p, ReferenceTovrel& ref, const std::vector<Setting>& settings)
{
  for (const Setting& s : settings)
  {
    p.changes.add(s.id, 0, s.normalized);
    ref.setParam(static_cast<int>(s.id),
                 p.plug->GetParam(static_cast<int>(s.id))->FromNormalized(s.normalized));
  }
}

// One block through both: the plug-in's buffers hold `in` (4 channels: main L, R, sidechain L,
// R) as the host's sample size gives them; the reference reads exactly what the plug-in read.
// Returns the plug-in's outputs; fails the test on the first mismatch.
std::array<std::vector<double>, 2> runBoth(DirectPlug& p, ReferenceTovrel& ref,
                                           const std::array<std::vector<double>, 4>& in)
{
  const int n = static_cast<int>(in[0].size());
  std::array<std::vector<double>, 4> heard;
  for (int c = 0; c < 4; ++c)
  {
    heard[static_cast<size_t>(c)].assign(static_cast<size_t>(n), 0.0);
    const int bus = c / 2, channel = c % 2;
    if (bus >= p.inputBuses() || channel >= p.inputChannels(bus))
      continue;
    for (int i = 0; i < n; ++i)
    {
      p.setInput(bus, channel, i, in[static_cast<size_t>(c)][static_cast<size_t>(i)]);
      heard[static_cast<size_t>(c)][static_cast<size_t>(i)] = p.input(bus, channel, i);
    }
  }
  EXPECT_EQ(p.process(n), kResultOk);

  std::array<std::vector<double>, 2> expected = {std::vector<double>(static_cast<size_t>(n)),
                                                 std::vector<double>(static_cast<size_t>(n))};
  const std::array<const double*, 4> ins = {heard[0].data(), heard[1].data(), heard[2].data(),
                                            heard[3].data()};
  const std::array<double*, 2> outs = {expected[0].data(), expected[1].data()};
  ref.processBlock(ins.data(), outs.data(), n, kRate);

  std::array<std::vector<double>, 2> got;
  for (int c = 0; c < 2; ++c)
  {
    std::vector<double>& y = got[static_cast<size_t>(c)];
    y.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      y[static_cast<size_t>(i)] = p.output(0, c, i);
    // A 32-bit host hears the reference's doubles rounded to float.
    const std::vector<double>& e = expected[static_cast<size_t>(c)];
    const long at = audiocheck::FirstMismatch(y, e, ref, !p.use64);
    if (at >= 0)
    {
      ADD_FAILURE() << "output " << c << ": " << audiocheck::DescribeMismatchAt(at, y, e);
      return got;
    }
  }
  return got;
}

std::array<std::vector<double>, 4> randomBlock(std::mt19937_64& rng, int n, double amplitude)
{
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::array<std::vector<double>, 4> in;
  for (auto& c : in)
  {
    c.resize(static_cast<size_t>(n));
    for (double& x : c)
      x = dist(rng);
  }
  return in;
}

struct BadCase
{
  const char* name;
  int channel; // 0, 1 main; 2, 3 sidechain
  double value;
  bool oversampling;
  bool externalSidechain;
  Steinberg::int32 sampleSize;
  int bound; // most non-finite outputs after the input is finite again; -1: none at all
};

void PrintTo(const BadCase& c, std::ostream* os)
{
  *os << c.name;
}

const BadCase kBadCases[] = {
    {"NaNLeft", 0, kNaN, false, false, kSample64, 0},
    {"InfinityRight", 1, kInf, false, false, kSample64, 0},
    {"MinusInfinityLeft", 0, -kInf, false, false, kSample64, 0},
    {"NaNLeftOversampling", 0, kNaN, true, false, kSample64, 130},
    {"InfinityRightOversampling", 1, kInf, true, false, kSample64, 130},
    {"NaNLeft32Bit", 0, kNaN, false, false, kSample32, 0},
    {"InfinityLeft32BitOversampling", 0, kInf, true, false, kSample32, 130},
    // With a silent sidechain the gain stays at 0 dB, so the sample reaches the saturator,
    // which overflows; the 15 Hz sections start again from 0 after it.
    {"SaturatorOverflow", 0, 1e80, false, true, kSample64, 0},
    {"NaNSidechain", 2, kNaN, false, true, kSample64, -1},
    {"InfinitySidechainOversampling", 3, kInf, true, true, kSample64, -1},
};

class PluginAfterBadSample : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(PluginAfterBadSample, IsFiniteAgainSoonAndEqualsTheRecoveringReference)
{
  const BadCase& c = GetParam();
  DirectPlug p;
  ASSERT_TRUE(p.initialized);
  ASSERT_TRUE(p.configure(nullptr, c.sampleSize, kRate, kBlock));
  ReferenceTovrel ref;
  ref.setRecovery(true);
  apply(p, ref,
        {{ParamIndex::Threshold, 0.3},
         {ParamIndex::Ratio, 0.4},
         {ParamIndex::Mix, 0.8},
         {ParamIndex::Output, 0.6},
         {ParamIndex::Oversampling, c.oversampling ? 1.0 : 0.0},
         {ParamIndex::ExternalSidechain, c.externalSidechain ? 1.0 : 0.0}});

  std::mt19937_64 rng(17);
  const int badAt = 3 * kBlock + 40; // in the fourth block
  std::vector<double> out[2];
  for (int block = 0; block < 8; ++block)
  {
    auto in = randomBlock(rng, kBlock, 0.5);
    if (c.externalSidechain)
      in[2].assign(kBlock, 0.0), in[3].assign(kBlock, 0.0);
    if (block == badAt / kBlock)
      in[static_cast<size_t>(c.channel)][static_cast<size_t>(badAt % kBlock)] = c.value;
    const auto got = runBoth(p, ref, in);
    ASSERT_FALSE(HasFailure()) << "block " << block;
    for (int ch = 0; ch < 2; ++ch)
      out[ch].insert(out[ch].end(), got[static_cast<size_t>(ch)].begin(),
                     got[static_cast<size_t>(ch)].end());
  }

  int lastBad = -1;
  for (int i = 0; i < static_cast<int>(out[0].size()); ++i)
    if (!std::isfinite(out[0][static_cast<size_t>(i)]) ||
        !std::isfinite(out[1][static_cast<size_t>(i)]))
      lastBad = i;
  if (c.bound < 0)
  {
    EXPECT_EQ(lastBad, -1) << "a bad sidechain sample reaches no output";
    return;
  }
  ASSERT_GE(lastBad, badAt) << "the bad sample spoils its own output";
  const int spoiledAfter = lastBad - badAt; // outputs after the input was finite again
  EXPECT_LE(spoiledAfter, c.bound);
  RecordProperty("nonFiniteOutputsAfterTheInputIsFiniteAgain", spoiledAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginAfterBadSample, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginFiniteInput, MatchesTheLiteralReference)
{
  // Random finite input at full scale and far beyond, parameters moving between blocks, both
  // gain paths, both sample sizes, with and without the sidechain: the mend never acts, so the
  // literal reference and the recovering one both match.
  for (Steinberg::int32 size : {kSample64, kSample32})
  {
    for (bool recovery : {false, true})
    {
      SCOPED_TRACE(testing::Message()
                   << "64-bit " << (size == kSample64) << ", recovery " << recovery);
      DirectPlug p;
      ASSERT_TRUE(p.configure(nullptr, size, kRate, kBlock));
      ReferenceTovrel ref;
      ref.setRecovery(recovery);
      std::mt19937_64 rng(size * 10 + recovery);
      std::uniform_real_distribution<double> norm(0.0, 1.0);
      std::uniform_int_distribution<int> coin(0, 1);
      for (int block = 0; block < 60; ++block)
      {
        std::vector<Setting> settings;
        for (ParamID id : {0, 1, 2, 3, 4, 5})
          settings.push_back({id, norm(rng)});
        settings.push_back({ParamIndex::Oversampling, block % 20 < 10 ? 0.0 : 1.0});
        settings.push_back({ParamIndex::ExternalSidechain, static_cast<double>(coin(rng))});
        apply(p, ref, settings);
        const double amplitude = block % 3 == 0 ? 4.0 : 0.9;
        runBoth(p, ref, randomBlock(rng, kBlock - block, amplitude));
        ASSERT_FALSE(HasFailure()) << "block " << block;
      }
    }
  }
}

} // namespace
