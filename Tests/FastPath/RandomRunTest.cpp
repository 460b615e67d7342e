// The built bundle's audio path against the plain reference of the block routine over long
// randomised runs: every parameter moving through the host's parameter changes, "Oversampling"
// and "Bypass" switched mid-stream, the sidechain, every layout of the channel layout list, block
// sizes from 1 to 4096, 32- and 64-bit samples, and bursts of NaN, infinite and overflowing
// samples (the reference in its recovery mode, as the shipped classes recover). Copies of the
// input must be equal bit for bit, processed outputs within the vector math's tolerance of the
// literal reference (AudioCheck.h), NaN where it gives NaN; and every output must equal bit for
// bit a twin of the reference that computes its log, exp and tan with the plug-in's vector
// routines (PluginMath.h): all else runs in the transcription's order. The latency must agree
// after every block.

#include "BundleRig.h"
#include "PluginMath.h"
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using reference::ReferenceTovrel;

namespace
{

constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;

enum class Switching
{
  Off,
  On,
  Random // switched on and off between blocks
};

enum class Bursts
{
  None,
  NaN,
  Infinity,
  Mixed,    // NaN, infinities and samples that overflow the saturator
  Subnormal // whole blocks of subnormal samples (about 1e-310; a 32-bit host's smallest floats)
};

struct RunCase
{
  const char* name;
  int32 sampleSize;
  std::vector<SpeakerArrangement> inputs; // empty: the initial stereo buses
  std::vector<SpeakerArrangement> outputs;
  bool sidechainBus;
  double rate;
  int minBlock;
  int maxBlock;
  Switching oversampling;
  bool switchBypass;
  Bursts bursts;
  int frames;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
  *os << c.name;
}

// A block size from minBlock to maxBlock, spread evenly over the octaves, with the two ends
// drawn now and then on purpose.
int BlockSize(std::mt19937_64& rng, int minBlock, int maxBlock)
{
  const unsigned pick = static_cast<unsigned>(rng() % 20);
  if (pick == 0)
    return minBlock;
  if (pick == 1)
    return maxBlock;
  std::uniform_real_distribution<double> octave(std::log2(minBlock), std::log2(maxBlock + 1.0));
  const int n = static_cast<int>(std::exp2(octave(rng)));
  return n < minBlock ? minBlock : n > maxBlock ? maxBlock : n;
}

// What a run saw of the literal reference: the largest deviation of a processed output,
// relative to max(1, |reference|), and the number of samples beyond the tolerance.
struct Deviation
{
  double worst = 0.0;
  long beyond = 0;
};

double RelativeDeviation(double got, double want)
{
  if (audiocheck::SameBits(got, want) || (std::isnan(got) && std::isnan(want)))
    return 0.0;
  if (!std::isfinite(got) || !std::isfinite(want))
    return std::numeric_limits<double>::infinity();
  return std::fabs(got - want) / std::fmax(1.0, std::fabs(want));
}

// One randomised run of the case with the material scaled by `gain`: every output against the
// vector math twin bit for bit, the latency after every block, and the processed outputs
// against the literal reference, within the tolerance (measured == nullptr) or measured (64-bit
// cases only).
void RandomRun(const RunCase& c, double gain, Deviation* measured)
{
  rig::Options o;
  o.sampleSize = c.sampleSize;
  o.sampleRate = c.rate;
  o.maxBlock = 4096;
  o.inputs = c.inputs;
  o.outputs = c.outputs;
  o.sidechain = c.sidechainBus;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  const int mainChannels = r.processor->channelCount(kInput, 0);
  const int sideChannels = c.sidechainBus ? r.processor->channelCount(kInput, 1) : 0;
  const int outChannels = r.processor->channelCount(kOutput, 0);

  ReferenceTovrel ref;
  ref.setRecovery(true);
  ReferenceTovrel twin = ref;
  twin.setMath(audiocheck::PluginMath());

  const bool is32 = c.sampleSize == kSample32;
  std::mt19937_64 rng(std::hash<std::string>{}(c.name));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Material: drum-like signals, float-exact so that 32-bit runs feed both sides the same values.
  const int materialLength = 1 << 16;
  std::vector<double> material[4];
  for (int ch = 0; ch < 4; ++ch)
    material[ch] =
        audiocheck::Signal(materialLength, static_cast<unsigned>(ch + 5), 1.0 + 0.3 * ch);

  // Starts with settings that make the compressor work, then moves everything.
  auto change = [&](ParamID id, double normalized)
  {
    // A first point that the last one overrides: only the last point of a block counts.
    r.change(id, 1.0 - normalized, 0);
    const double plain = r.change(id, normalized, 1);
    ref.setParam(static_cast<int>(id), plain);
    twin.setParam(static_cast<int>(id), plain);
  };
  change(rig::kThreshold, 0.5);
  change(rig::kRatio, 0.5);
  change(rig::kMix, 0.9);
  change(rig::kOversampling, c.oversampling == Switching::On ? 1.0 : 0.0);
  change(rig::kSidechain, sideChannels > 0 ? 1.0 : 0.0);

  int done = 0;
  int blocks = 0;
  int bypassBlocksLeft = 0;
  long nonFiniteOutputs = 0;
  while (done < c.frames)
  {
    const int n = BlockSize(rng, c.minBlock, c.maxBlock);
    if (blocks > 0)
    {
      // Every continuous parameter moves now and then, and the switches with them.
      for (ParamID id :
           {rig::kThreshold, rig::kAttack, rig::kRelease, rig::kRatio, rig::kMix, rig::kOutput})
        if (unit(rng) < 0.3)
          change(id, unit(rng));
      if (unit(rng) < 0.1)
        change(rig::kSidechain, unit(rng) < 0.5 ? 0.0 : 1.0);
      if (c.oversampling == Switching::Random && unit(rng) < 0.15)
        change(rig::kOversampling, unit(rng) < 0.5 ? 0.0 : 1.0);
      if (c.switchBypass)
      {
        if (bypassBlocksLeft > 0 && --bypassBlocksLeft == 0)
          change(rig::kBypass, 1.0);
        else if (bypassBlocksLeft == 0 && unit(rng) < 0.08)
        {
          change(rig::kBypass, 0.0);
          bypassBlocksLeft = 1 + static_cast<int>(rng() % 3);
        }
      }
    }

    Block b(n);
    const int at = static_cast<int>(rng() % static_cast<unsigned>(materialLength - n));
    const double level = std::exp2(-static_cast<int>(rng() % 5)); // powers of two keep floats
    for (int ch = 0; ch < 4; ++ch)
    {
      const bool delivered = ch < 2 ? ch < mainChannels : ch - 2 < sideChannels;
      if (!delivered)
        continue; // the framework's silent scratch channel stands in
      for (int i = 0; i < n; ++i)
        b.in[ch][static_cast<size_t>(i)] = material[ch][static_cast<size_t>(at + i)] * level * gain;
    }
    if (c.bursts == Bursts::Subnormal && unit(rng) < 0.3)
    {
      // Below the smallest normal number of the host's sample type, both signs.
      const double tiny =
          is32 ? static_cast<double>(std::numeric_limits<float>::denorm_min()) : 1e-310;
      for (int ch = 0; ch < 4; ++ch)
        for (double& x : b.in[ch])
          if (x != 0.0)
            x = tiny * static_cast<double>(1 + rng() % 64) * (x < 0 ? -1 : 1);
    }
    else if (c.bursts != Bursts::None && c.bursts != Bursts::Subnormal && unit(rng) < 0.05)
    {
      const double choices[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), is32 ? 3e38 : 1e200};
      const int ch = static_cast<int>(rng() % static_cast<unsigned>(mainChannels + sideChannels));
      const int channel = ch < mainChannels ? ch : 2 + (ch - mainChannels);
      const int start = static_cast<int>(rng() % static_cast<unsigned>(n));
      const int length = 1 + static_cast<int>(rng() % 4);
      for (int i = start; i < n && i < start + length; ++i)
      {
        double v = choices[0];
        if (c.bursts == Bursts::Infinity)
          v = choices[1 + rng() % 2];
        else if (c.bursts == Bursts::Mixed)
          v = choices[rng() % 4];
        b.in[channel][static_cast<size_t>(i)] = v;
      }
    }

    Block expected = b;
    ASSERT_EQ(r.run(b), kResultOk) << "block " << blocks;
    audiocheck::RunReference(ref, expected, c.rate, outChannels);
    // The twin computes in the plug-in's floating-point mode (subnormals read and written as
    // zero), from what the plug-in heard: a 32-bit host's subnormal floats are zeros to it.
    const iplug::ScopedFlushDenormals asThePlugin;
    Block exact = b;
    for (int ch = 0; ch < 4 && is32; ++ch)
      for (double& x : exact.in[ch])
        if (std::fabs(x) < std::numeric_limits<float>::min())
          x = std::copysign(0.0, x);
    audiocheck::RunReference(twin, exact, c.rate, outChannels);
    for (int ch = 0; ch < outChannels; ++ch)
    {
      for (double got : b.out[ch])
        if (std::isnan(got) || std::isinf(got))
          ++nonFiniteOutputs;
      if (measured)
      {
        for (int i = 0; i < n && !is32; ++i)
        {
          const double d = RelativeDeviation(b.out[ch][static_cast<size_t>(i)],
                                             expected.out[ch][static_cast<size_t>(i)]);
          measured->worst = std::fmax(measured->worst, d);
          measured->beyond += d > audiocheck::kTolerance ? 1 : 0;
        }
      }
      else
      {
        const long at = audiocheck::FirstMismatch(b.out[ch], expected.out[ch], ref, is32);
        ASSERT_EQ(at, -1) << "block " << blocks << " (" << n << " frames, from frame " << done
                          << "), channel " << ch << ": "
                          << audiocheck::DescribeMismatchAt(at, b.out[ch], expected.out[ch]);
      }
      for (int i = 0; i < n; ++i)
      {
        double want = exact.out[ch][static_cast<size_t>(i)];
        if (is32)
          want = static_cast<float>(want);
        const double got = b.out[ch][static_cast<size_t>(i)];
        ASSERT_TRUE(audiocheck::SameBits(got, want) || (std::isnan(got) && std::isnan(want)))
            << "block " << blocks << " (" << n << " frames, from frame " << done << "), channel "
            << ch << ", frame " << i << ": " << got << " vs the vector math twin's " << want;
      }
    }
    ASSERT_EQ(static_cast<int>(r.latency()), ref.latency()) << "after block " << blocks;
    done += n;
    ++blocks;
  }
  // The run met what it was meant to meet.
  if (c.bursts != Bursts::None && c.bursts != Bursts::Subnormal)
    EXPECT_GT(nonFiniteOutputs, 0) << "no burst reached an output";
  else
    EXPECT_EQ(nonFiniteOutputs, 0);
  EXPECT_GT(blocks, 2);
}

class FastPathRandomRun : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(FastPathRandomRun, MatchesTheReference)
{
  RandomRun(GetParam(), 1.0, nullptr);
}

// Signals hot enough to carry the saturator's input across its pole at pi/2 now and then (the
// material at up to eight times its level). There the tangent's slope, 1 + tan^2, magnifies the
// last-place differences of the vector log and exp (which reach the saturator through the gain,
// the gain stage and the 5 Hz section), for a few samples beyond the tolerance: the literal
// transcription's own output is that sensitive to any rounding upstream. The run must still
// match the vector math twin bit for bit; its deviation from the literal reference is recorded
// and held to a bound a hundred times the tolerance (a fault gives far more).
TEST(FastPathHotRun, MatchesTheTwinAndRecordsItsDeviationNearThePole)
{
  const RunCase hot{"Hot64", kSample64,         {},   {},           true,  48000, 1,
                    4096,    Switching::Random, true, Bursts::None, 300000};
  Deviation d;
  RandomRun(hot, 8.0, &d);
  RecordProperty("worstRelativeDeviation", std::to_string(d.worst));
  RecordProperty("samplesBeyondTolerance", static_cast<int>(d.beyond));
  std::printf("hot run: worst deviation %.3g, %ld samples beyond %.0e\n", d.worst, d.beyond,
              audiocheck::kTolerance);
  EXPECT_LT(d.worst, 100 * audiocheck::kTolerance);
}

const std::vector<SpeakerArrangement> kStereoIn = {kStereo};
const std::vector<SpeakerArrangement> kStereoOut = {kStereo};

INSTANTIATE_TEST_SUITE_P(Runs, FastPathRandomRun,
                         ::testing::Values(RunCase{"Stereo64Plain",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   false,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Off,
                                                   false,
                                                   Bursts::None,
                                                   300000},
                                           RunCase{"Stereo64Oversampled",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   false,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::On,
                                                   false,
                                                   Bursts::None,
                                                   300000},
                                           RunCase{"Stereo64Switching",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   400000},
                                           RunCase{"Stereo32Switching",
                                                   kSample32,
                                                   {},
                                                   {},
                                                   true,
                                                   44100,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   400000},
                                           RunCase{"TinyBlocks64",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   9,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   30000},
                                           RunCase{"TinyBlocks32",
                                                   kSample32,
                                                   {},
                                                   {},
                                                   true,
                                                   96000,
                                                   1,
                                                   9,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   30000},
                                           RunCase{"NaNBursts64",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::NaN,
                                                   300000},
                                           RunCase{"InfinityBursts32",
                                                   kSample32,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Infinity,
                                                   300000},
                                           RunCase{"MixedBursts64",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   600,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Mixed,
                                                   200000},
                                           RunCase{"MixedBursts32",
                                                   kSample32,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   600,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Mixed,
                                                   200000},
                                           RunCase{"SubnormalBlocks64",
                                                   kSample64,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Subnormal,
                                                   200000},
                                           RunCase{"SubnormalBlocks32",
                                                   kSample32,
                                                   {},
                                                   {},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Subnormal,
                                                   200000},
                                           // The channel layout list, one case per entry.
                                           RunCase{"Layout1to1",
                                                   kSample64,
                                                   {kMono},
                                                   {kMono},
                                                   false,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   120000},
                                           RunCase{"Layout1and1to1",
                                                   kSample32,
                                                   {kMono, kMono},
                                                   {kMono},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::NaN,
                                                   120000},
                                           RunCase{"Layout1and2to1",
                                                   kSample64,
                                                   {kMono, kStereo},
                                                   {kMono},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Mixed,
                                                   120000},
                                           RunCase{"Layout1and2to2",
                                                   kSample32,
                                                   {kMono, kStereo},
                                                   {kStereo},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   120000},
                                           RunCase{"Layout2and1to1",
                                                   kSample64,
                                                   {kStereo, kMono},
                                                   {kMono},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::Infinity,
                                                   120000},
                                           RunCase{"Layout2and1to2",
                                                   kSample32,
                                                   {kStereo, kMono},
                                                   {kStereo},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::None,
                                                   120000},
                                           RunCase{"Layout2to2", kSample64, kStereoIn, kStereoOut,
                                                   false, 48000, 1, 4096, Switching::Random, true,
                                                   Bursts::None, 120000},
                                           RunCase{"Layout2and2to2",
                                                   kSample64,
                                                   {kStereo, kStereo},
                                                   {kStereo},
                                                   true,
                                                   48000,
                                                   1,
                                                   4096,
                                                   Switching::Random,
                                                   true,
                                                   Bursts::NaN,
                                                   120000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
