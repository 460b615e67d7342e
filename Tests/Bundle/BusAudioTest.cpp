// How the bundle's buses reach its block routine, seen through the audio: the sidechain switched
// on and off by the host between blocks, mono layouts, and process data that does not match the
// component. In 64-bit and 32-bit processing; in 32-bit a channel the block routine reads is the
// slot's own buffer, so stale samples left there would show.

#include "BlockCheck.h"
#include "HostRig.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using bundle::ExpectBlockLikeReference;
using bundle::ExpectOutputs;
using bundle::Heard;
using bundle::HostRig;
using bundle::Material;
using bundle::Rms;
using reference::ReferenceTovrel;

namespace
{

constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;

const char* SizeName(int32 size)
{
  return size == kSample64 ? "64" : "32";
}

// Settings that compress hard from a low threshold; the reference takes the same plain values.
void Compress(HostRig& r, ReferenceTovrel& ref, bool externalSidechain)
{
  const std::pair<ParamID, double> kChanges[] = {
      {rig::kThreshold, 0.0}, {rig::kAttack, 0.05},
      {rig::kRelease, 0.2},   {rig::kRatio, 1.0},
      {rig::kMix, 1.0},       {rig::kSidechain, externalSidechain ? 1.0 : 0.0}};
  for (const auto& [id, normalized] : kChanges)
    ref.setParam(static_cast<int>(id), r.change(id, normalized));
}

// A quiet main signal and a loud key.
Block QuietMainLoudKey(int start, int n)
{
  Block b = Material(start, n);
  for (int c = 0; c < 2; ++c)
    for (double& x : b.in[c])
      x *= 0.125; // exact: the samples stay floats
  return b;
}

struct SidechainCase
{
  const char* name;
  int32 sampleSize;
  SpeakerArrangement sidechain;
};

void PrintTo(const SidechainCase& c, std::ostream* os)
{
  *os << c.name;
}

class BundleSidechain : public ::testing::TestWithParam<SidechainCase>
{
};

// "External Sidechain" on throughout. Off, the detector reads zeros though the host's buffers
// carry the key; on, from the next block, it reads the key (a mono key: the fourth pointer stays
// silent) and the loud key compresses the quiet main signal; off again, zeros from the next block
// and the compression lets go.
TEST_P(BundleSidechain, SwitchedBetweenBlocksIsHeardFromTheNextBlockOn)
{
  const SidechainCase& s = GetParam();
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.propose({kStereo, s.sidechain}, {kStereo}), kResultOk);
  r.activate(kInput, 0, true);
  r.activate(kOutput, 0, true);
  constexpr int kFrames = 1024;
  ASSERT_TRUE(r.start(s.sampleSize, kFrames));
  ReferenceTovrel ref;
  ReferenceTovrel keyless; // the same, never hearing the key
  Compress(r, ref, true);
  keyless = ref;
  const bool stereoKey = s.sidechain == kStereo;

  struct Phase
  {
    const char* name;
    bool on;
    int blocks;
  };
  const Phase kPhases[] = {{"off", false, 4}, {"on", true, 8}, {"off again", false, 48}};
  int at = 0;
  for (const Phase& phase : kPhases)
  {
    r.activate(kInput, 1, phase.on);
    for (int k = 0; k < phase.blocks; ++k)
    {
      const Block given = QuietMainLoudKey(at, kFrames);
      const Block heard = Heard(given, {true, true, phase.on, phase.on && stereoKey});
      Block b = given;
      ASSERT_EQ(r.run(b), kResultOk);
      Block expected = heard;
      audiocheck::RunReference(ref, expected, r.sampleRate);
      ExpectOutputs(r, b, expected, ref, 2,
                    std::string(phase.name) + ", block " + std::to_string(k));
      Block unkeyed = Heard(given, {true, true, false, false});
      audiocheck::RunReference(keyless, unkeyed, r.sampleRate);

      // What that means for the level: well below the unkeyed output at the end of the key,
      // back to it once the release is over.
      const double ratio = Rms(b.out[0]) / Rms(unkeyed.out[0]);
      if (k == phase.blocks - 1)
      {
        if (phase.on)
        {
          EXPECT_LT(ratio, 0.5) << "the key does not compress";
        }
        else
        {
          EXPECT_NEAR(ratio, 1.0, 0.01) << phase.name << ": still compressed";
        }
      }
      at += kFrames;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, BundleSidechain,
                         ::testing::Values(SidechainCase{"Stereo64", kSample64, kStereo},
                                           SidechainCase{"Stereo32", kSample32, kStereo},
                                           SidechainCase{"Mono64", kSample64, kMono},
                                           SidechainCase{"Mono32", kSample32, kMono}),
                         [](const auto& info) { return std::string(info.param.name); });

// Layouts with one main channel: the block routine's right main input is silent, so without
// sidechain the detector is half the left input; with two outputs the right one carries the
// processed silent channel, not a copy of the left.
struct MonoCase
{
  const char* name;
  std::vector<SpeakerArrangement> ins;
  std::vector<SpeakerArrangement> outs;
  int32 sampleSize;
};

void PrintTo(const MonoCase& c, std::ostream* os)
{
  *os << c.name;
}

class BundleMonoMain : public ::testing::TestWithParam<MonoCase>
{
};

TEST_P(BundleMonoMain, ReadsASilentRightChannel)
{
  const MonoCase& m = GetParam();
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.propose(m.ins, m.outs), kResultOk);
  r.activateAll();
  ASSERT_TRUE(r.start(m.sampleSize, 1024));
  ReferenceTovrel ref;
  Compress(r, ref, false);
  const int outputs = r.processor->channelCount(kOutput, 0);
  const bool hasSidechain = m.ins.size() == 2;
  int at = 0;
  for (int n : {1024, 333})
  {
    r.fillOutputs(99.0); // what the host's buffers held before
    const Block given = Material(at, n);
    ExpectBlockLikeReference(r, ref, given, Heard(given, {true, false, hasSidechain, false}),
                             outputs, "block at " + std::to_string(at));
    if (outputs == 2)
    {
      const std::vector<double> left = r.readOutput(0, n);
      const std::vector<double> right = r.readOutput(1, n);
      double largest = 0.0;
      for (double x : right)
        largest = std::max(largest, std::abs(x));
      // The denormal offset through the chain, nothing more, while the left carries the signal.
      EXPECT_LT(largest, 1e-12);
      EXPECT_GT(Rms(left), 1e-6);
      EXPECT_GT(largest, 0.0);
    }
    at += n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BundleMonoMain,
    ::testing::Values(MonoCase{"MonoToMono64", {kMono}, {kMono}, kSample64},
                      MonoCase{"MonoToMono32", {kMono}, {kMono}, kSample32},
                      MonoCase{"MonoAndStereoToStereo64", {kMono, kStereo}, {kStereo}, kSample64},
                      MonoCase{"MonoAndStereoToStereo32", {kMono, kStereo}, {kStereo}, kSample32},
                      MonoCase{"MonoAndMonoToMono32", {kMono, kMono}, {kMono}, kSample32}),
    [](const auto& info) { return std::string(info.param.name); });

// Process data that does not match the component (stereo main, stereo sidechain on, stereo out):
// nothing crashes, what is missing reads as zeros, what is extra is ignored, and the next proper
// block goes on as if nothing had happened.
constexpr int kFrames = 256;
constexpr int kSpareChannels = 100;

// Channels of the host's beyond the component's buses: inputs far too loud to go unnoticed,
// outputs holding a mark that must stay.
struct Spare
{
  std::vector<double> in64[kSpareChannels];
  std::vector<float> in32[kSpareChannels];
  std::vector<double> out64[kSpareChannels];
  std::vector<float> out32[kSpareChannels];
  Sample64* inPointers64[kSpareChannels];
  Sample32* inPointers32[kSpareChannels];
  Sample64* outPointers64[kSpareChannels];
  Sample32* outPointers32[kSpareChannels];
  AudioBusBuffers extraOutputs[2];

  void reset()
  {
    for (int c = 0; c < kSpareChannels; ++c)
    {
      in64[c].assign(kFrames, 1e6);
      in32[c].assign(kFrames, 1e6f);
      out64[c].assign(kFrames, 7.0);
      out32[c].assign(kFrames, 7.0f);
      inPointers64[c] = in64[c].data();
      inPointers32[c] = in32[c].data();
      outPointers64[c] = out64[c].data();
      outPointers32[c] = out32[c].data();
    }
  }
  bool outputsUntouched() const
  {
    for (int c = 0; c < kSpareChannels; ++c)
      for (int i = 0; i < kFrames; ++i)
        if (out64[c][static_cast<size_t>(i)] != 7.0 || out32[c][static_cast<size_t>(i)] != 7.0f)
          return false;
    return true;
  }
};

// Points the bus at the spare pointer array of its direction, with the bus's own channels first
// (a null one where `nullChannel` says), and gives it `channels` channels.
void UseSpare(AudioBusBuffers& bus, Spare& s, bool input, int32 size, int32 channels,
              int nullChannel = -1)
{
  if (size == kSample64)
  {
    Sample64** spare = input ? s.inPointers64 : s.outPointers64;
    for (int32 c = 0; c < bus.numChannels; ++c)
      spare[c] = bus.channelBuffers64[c];
    if (nullChannel >= 0)
      spare[nullChannel] = nullptr;
    bus.channelBuffers64 = spare;
  }
  else
  {
    Sample32** spare = input ? s.inPointers32 : s.outPointers32;
    for (int32 c = 0; c < bus.numChannels; ++c)
      spare[c] = bus.channelBuffers32[c];
    if (nullChannel >= 0)
      spare[nullChannel] = nullptr;
    bus.channelBuffers32 = spare;
  }
  bus.numChannels = channels;
}

struct Malformed
{
  const char* name;
  void (*spoil)(ProcessData& data, Spare& s, int32 size);
  bool heard[4];   // the main and sidechain channels the block routine reads
  bool written[2]; // the host's output channels that receive the block
  int frames;
};

const Malformed kMalformed[] = {
    {"SidechainBusMissing",
     [](ProcessData& d, Spare&, int32) { d.numInputs = 1; },
     {true, true, false, false},
     {true, true},
     kFrames},
    {"NoInputBus",
     [](ProcessData& d, Spare&, int32) { d.numInputs = 0; },
     {false, false, false, false},
     {true, true},
     kFrames},
    {"NullInputArray",
     [](ProcessData& d, Spare&, int32) { d.inputs = nullptr; },
     {false, false, false, false},
     {true, true},
     kFrames},
    {"NullMainChannelArray",
     [](ProcessData& d, Spare&, int32) { d.inputs[0].channelBuffers64 = nullptr; },
     {false, false, true, true},
     {true, true},
     kFrames},
    {"NullSidechainChannelArray",
     [](ProcessData& d, Spare&, int32) { d.inputs[1].channelBuffers64 = nullptr; },
     {true, true, false, false},
     {true, true},
     kFrames},
    {"NullRightMainChannel",
     [](ProcessData& d, Spare& s, int32 size) { UseSpare(d.inputs[0], s, true, size, 2, 1); },
     {true, false, true, true},
     {true, true},
     kFrames},
    {"OneChannelOnTheMainBus",
     [](ProcessData& d, Spare&, int32) { d.inputs[0].numChannels = 1; },
     {true, false, true, true},
     {true, true},
     kFrames},
    {"NegativeSidechainChannelCount",
     [](ProcessData& d, Spare&, int32) { d.inputs[1].numChannels = -5; },
     {true, true, false, false},
     {true, true},
     kFrames},
    // The main bus's extra channels would reach the sidechain pointers, but the sidechain bus,
    // which is on, fills them after it; the output's extra channels get nothing.
    {"MoreChannelsThanSlots",
     [](ProcessData& d, Spare& s, int32 size)
     {
       UseSpare(d.inputs[0], s, true, size, kSpareChannels);
       UseSpare(d.outputs[0], s, false, size, kSpareChannels);
     },
     {true, true, true, true},
     {true, true},
     kFrames},
    {"NoOutputBus",
     [](ProcessData& d, Spare&, int32) { d.numOutputs = 0; },
     {true, true, true, true},
     {false, false},
     kFrames},
    {"NullOutputArray",
     [](ProcessData& d, Spare&, int32) { d.outputs = nullptr; },
     {true, true, true, true},
     {false, false},
     kFrames},
    {"NullOutputChannelArray",
     [](ProcessData& d, Spare&, int32) { d.outputs[0].channelBuffers64 = nullptr; },
     {true, true, true, true},
     {false, false},
     kFrames},
    {"NullRightOutputChannel",
     [](ProcessData& d, Spare& s, int32 size) { UseSpare(d.outputs[0], s, false, size, 2, 1); },
     {true, true, true, true},
     {true, false},
     kFrames},
    // A second output bus the component does not have: nothing is written into it.
    {"ExtraOutputBus",
     [](ProcessData& d, Spare& s, int32 size)
     {
       s.extraOutputs[0] = d.outputs[0];
       s.extraOutputs[1] = AudioBusBuffers();
       s.extraOutputs[1].numChannels = 2;
       if (size == kSample64)
         s.extraOutputs[1].channelBuffers64 = s.outPointers64;
       else
         s.extraOutputs[1].channelBuffers32 = s.outPointers32;
       d.outputs = s.extraOutputs;
       d.numOutputs = 2;
     },
     {true, true, true, true},
     {true, true},
     kFrames},
    // No frames: the host's arrays are not even looked at, and nothing is stepped.
    {"NoFramesWithPointersThatMustNotBeFollowed",
     [](ProcessData& d, Spare&, int32)
     {
       auto* bogus = reinterpret_cast<AudioBusBuffers*>(alignof(AudioBusBuffers));
       d.inputs = bogus;
       d.outputs = bogus;
     },
     {false, false, false, false},
     {false, false},
     0},
    {"NoFramesWithNullBuffers",
     [](ProcessData& d, Spare&, int32)
     {
       d.inputs = nullptr;
       d.outputs = nullptr;
     },
     {false, false, false, false},
     {false, false},
     0},
};

struct MalformedCase
{
  Malformed m;
  int32 sampleSize;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
  *os << c.m.name << SizeName(c.sampleSize);
}

class BundleMalformedProcessData : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(BundleMalformedProcessData, NeverCrashesAndReadsWhatIsMissingAsZeros)
{
  const Malformed& m = GetParam().m;
  const int32 size = GetParam().sampleSize;
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  r.activateAll();
  ASSERT_TRUE(r.start(size, kFrames));
  ReferenceTovrel ref;
  Compress(r, ref, true);
  // A proper block first, so that every slot has carried samples.
  ExpectBlockLikeReference(r, ref, Material(0, kFrames), "before");

  static Spare spare;
  spare.reset();
  r.fillOutputs(7.0);
  const Block given = Material(kFrames, kFrames);
  for (int32 bus = 0; bus < 2; ++bus)
    for (int32 c = 0; c < 2; ++c)
      r.write(kInput, bus, c, given.in[2 * bus + c]);
  ProcessData& data = r.processor->data();
  const ProcessData saved = data;
  const AudioBusBuffers savedInputs[2] = {data.inputs[0], data.inputs[1]};
  const AudioBusBuffers savedOutput = data.outputs[0];
  m.spoil(data, spare, size);
  ASSERT_EQ(r.processor->process(m.frames), kResultOk);
  data = saved;
  data.inputs[0] = savedInputs[0];
  data.inputs[1] = savedInputs[1];
  data.outputs[0] = savedOutput;

  Block expected =
      Heard(Material(kFrames, m.frames), {m.heard[0], m.heard[1], m.heard[2], m.heard[3]});
  audiocheck::RunReference(ref, expected, r.sampleRate);
  for (int32 c = 0; c < 2; ++c)
  {
    const std::vector<double> host = r.readOutput(c, kFrames);
    if (m.written[c])
    {
      const std::vector<double> got(host.begin(), host.begin() + m.frames);
      const long at = audiocheck::FirstMismatch(got, expected.out[c], ref, size == kSample32);
      EXPECT_EQ(at, -1) << "output " << c << ": "
                        << audiocheck::DescribeMismatchAt(at, got, expected.out[c]);
    }
    else
    {
      EXPECT_EQ(host, std::vector<double>(kFrames, 7.0)) << "output " << c << " was written";
    }
  }
  EXPECT_TRUE(spare.outputsUntouched()) << "a channel beyond the component's was written";

  // The next proper block continues from the states the odd one left.
  ExpectBlockLikeReference(r, ref, Material(2 * kFrames, kFrames), "after");
}

std::vector<MalformedCase> AllMalformedCases()
{
  std::vector<MalformedCase> cases;
  for (int32 size : {kSample64, kSample32})
    for (const Malformed& m : kMalformed)
      cases.push_back({m, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Data, BundleMalformedProcessData, ::testing::ValuesIn(AllMalformedCases()),
                         [](const auto& info) {
                           return std::string(info.param.m.name) + SizeName(info.param.sampleSize);
                         });

} // namespace
