// The audio path of the built bundle, driven through the harness as a host drives it, compared
// with the plain reference of the block routine: copies bit for bit, processed samples within the
// tolerance of the vector math (AudioCheck.h).

#include "BundleRig.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using audiocheck::Describe;
using audiocheck::DescribeMismatchAt;
using audiocheck::FirstDifference;
using audiocheck::FirstMismatch;
using reference::ReferenceTovrel;

namespace
{

// Main and sidechain material long enough for every test, sliced into blocks.
struct Material
{
  std::vector<double> channel[4];

  explicit Material(int n)
  {
    channel[0] = audiocheck::Signal(n, 1);
    channel[1] = audiocheck::Signal(n, 2, 1.1);
    channel[2] = audiocheck::Signal(n, 3, 1.6);
    channel[3] = audiocheck::Signal(n, 4, 0.9);
  }

  // A block of n frames from `start`; channels the host does not deliver stay zero.
  Block slice(int start, int n, int mainChannels = 2, int sideChannels = 0) const
  {
    Block b(n);
    for (int i = 0; i < n; ++i)
    {
      for (int c = 0; c < mainChannels; ++c)
        b.in[c][static_cast<size_t>(i)] = channel[c][static_cast<size_t>(start + i)];
      for (int c = 0; c < sideChannels; ++c)
        b.in[2 + c][static_cast<size_t>(i)] = channel[2 + c][static_cast<size_t>(start + i)];
    }
    return b;
  }
};

const Material kMaterial(20000);

struct Change
{
  ParamID id;
  double normalized;
};

// Settings that make the compressor work audibly.
const std::vector<Change> kWorking = {{rig::kThreshold, 0.55}, {rig::kAttack, 0.2},
                                      {rig::kRelease, 0.3},    {rig::kRatio, 0.5},
                                      {rig::kMix, 0.8},        {rig::kOutput, 0.6}};

// Delivers the changes with the next block and gives the reference their plain values.
void Apply(rig::BundleRig& r, ReferenceTovrel& ref, const std::vector<Change>& changes)
{
  for (const Change& c : changes)
  {
    const double plain = r.change(c.id, c.normalized);
    if (c.id < 10)
      ref.setParam(static_cast<int>(c.id), plain);
  }
}

// Runs blocks of the given sizes from `start` through plug-in and reference and expects the
// host's output channels to match the reference's. Returns the position after the last block.
int RunAndCompare(rig::BundleRig& r, ReferenceTovrel& ref, int start, const std::vector<int>& sizes,
                  int mainChannels = 2, int sideChannels = 0, int outChannels = 2)
{
  for (int n : sizes)
  {
    Block b = kMaterial.slice(start, n, mainChannels, sideChannels);
    Block expected = b;
    EXPECT_EQ(r.run(b), kResultOk);
    audiocheck::RunReference(ref, expected, r.options.sampleRate);
    for (int c = 0; c < outChannels; ++c)
    {
      const long at = FirstMismatch(b.out[c], expected.out[c], ref);
      EXPECT_EQ(at, -1) << "block at " << start << ", channel " << c << ": "
                        << DescribeMismatchAt(at, b.out[c], expected.out[c]);
    }
    start += n;
  }
  return start;
}

const std::vector<int> kBlockSizes = {512, 37, 1, 1000, 256, 511};

struct PathCase
{
  const char* name;
  bool oversampling;
  bool sidechainParam;
  bool sidechainBus;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
  *os << c.name;
}

class BundlePaths : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(BundlePaths, OutputMatchesTheReference)
{
  const PathCase& p = GetParam();
  rig::Options o;
  o.sidechain = p.sidechainBus;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;

  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kOversampling, p.oversampling ? 1.0 : 0.0});
  changes.push_back({rig::kSidechain, p.sidechainParam ? 1.0 : 0.0});
  Apply(r, ref, changes);
  RunAndCompare(r, ref, 0, kBlockSizes, 2, p.sidechainBus ? 2 : 0);
  EXPECT_EQ(r.latency(), p.oversampling ? 64u : 0u);
  EXPECT_EQ(ref.latency(), static_cast<int>(r.latency()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BundlePaths,
    ::testing::Values(PathCase{"Plain", false, false, false},
                      PathCase{"Oversampled", true, false, false},
                      PathCase{"Sidechain", false, true, true},
                      PathCase{"OversampledSidechain", true, true, true},
                      // "External Sidechain" on with no sidechain connected: silent detector.
                      PathCase{"SidechainUnconnected", false, true, false},
                      // A connected sidechain that the switch ignores.
                      PathCase{"SidechainIgnored", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BundleLatency, OversamplingReportsSixtyFourOnceThroughTheRunLoop)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.runLoopHost->timerCount(), 1u); // the idle timer
  EXPECT_EQ(r.runLoopHost->interval(0), 20u);
  ReferenceTovrel ref;
  Apply(r, ref, {{rig::kOversampling, 1.0}});
  int at = RunAndCompare(r, ref, 0, {256});
  EXPECT_EQ(r.latency(), 64u);
  // Reported from the host's UI thread, not from the audio thread.
  EXPECT_TRUE(r.restarts().empty());
  r.runLoopTurn();
  EXPECT_EQ(r.restarts(), std::vector<int32>{kLatencyChanged});
  at = RunAndCompare(r, ref, at, {256, 256});
  r.runLoopTurn();
  r.runLoopTurn();
  EXPECT_EQ(r.restarts(), std::vector<int32>{kLatencyChanged}); // nothing changed since

  Apply(r, ref, {{rig::kOversampling, 0.0}});
  RunAndCompare(r, ref, at, {128});
  EXPECT_EQ(r.latency(), 0u);
  r.runLoopTurn();
  EXPECT_EQ(r.restarts(), (std::vector<int32>{kLatencyChanged, kLatencyChanged}));
}

TEST(BundleLatency, WithoutARunLoopTheRestartComesFromTheBlock)
{
  rig::Options o;
  o.runLoop = false;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  Apply(r, ref, {{rig::kOversampling, 1.0}});
  RunAndCompare(r, ref, 0, {256});
  EXPECT_EQ(r.latency(), 64u);
  EXPECT_EQ(r.restarts(), std::vector<int32>{kLatencyChanged});
}

TEST(BundleLatency, TheFactorysHostContextLendsItsRunLoopToNewInstances)
{
  auto module = harness::Module::load(rig::kBundlePath);
  ASSERT_TRUE(module);
  auto factoryHost = IPtr<RunLoopHost>::adopt(new RunLoopHost());
  auto factory3 = queryAs<IPluginFactory3>(module->factory());
  ASSERT_TRUE(factory3);
  ASSERT_EQ(factory3->setHostContext(factoryHost->unknownCast()), kResultOk);

  // The context given to initialize has no run loop; the factory's serves the instance.
  auto plainHost = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  auto plugin = harness::Plugin::create(module, rig::kClassId, plainHost->unknownCast());
  ASSERT_TRUE(plugin);
  EXPECT_EQ(factoryHost->timerCount(), 1u);
  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  ASSERT_EQ(plugin->setComponentHandler(handler.get()), kResultOk);
  plugin->activateAudioBuses(kInput, true);
  plugin->activateAudioBuses(kOutput, true);
  {
    harness::Processor processor(*plugin);
    ASSERT_EQ(processor.setup(kSample64, 48000.0, 128), kResultOk);
    ASSERT_EQ(processor.start(), kResultOk);
    processor.inputChanges().add(rig::kOversampling, 0, 1.0);
    ASSERT_EQ(processor.process(128), kResultOk);
    EXPECT_TRUE(handler->calls().empty());
    factoryHost->runTimers();
    ASSERT_EQ(handler->calls().size(), 1u);
    EXPECT_EQ(handler->calls()[0].kind, harness::HandlerCall::Kind::RestartComponent);
    EXPECT_EQ(handler->calls()[0].flags, kLatencyChanged);
  }
  plugin.reset();
  EXPECT_EQ(factoryHost->timerCount(), 0u); // the instance took its timer with it
  factory3->setHostContext(nullptr);
}

TEST(BundleLatency, AZeroFrameBlockStillReportsTheLatency)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  Apply(r, ref, {{rig::kOversampling, 1.0}});
  for (int32 c = 0; c < 2; ++c)
    for (int i = 0; i < r.options.maxBlock; ++i)
      r.processor->channel64(kOutput, 0, c)[i] = 7.0;
  ASSERT_EQ(r.processor->process(0), kResultOk);
  Block none(0);
  audiocheck::RunReference(ref, none, r.options.sampleRate);
  EXPECT_EQ(r.latency(), 64u);
  for (int32 c = 0; c < 2; ++c)
    for (int i = 0; i < r.options.maxBlock; ++i)
      ASSERT_EQ(r.processor->channel64(kOutput, 0, c)[i], 7.0) << "a zero-frame block wrote";
  // Nothing was stepped: the next block starts from the initial states.
  RunAndCompare(r, ref, 0, {300});
}

TEST(BundleBypass, BypassAtZeroCopiesExactlyWithoutLatencyAndResumes)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kOversampling, 1.0});
  Apply(r, ref, changes);
  int at = RunAndCompare(r, ref, 0, {301}); // an odd count: the offset's sign has flipped
  ASSERT_EQ(r.latency(), 64u);
  r.runLoopTurn();

  Apply(r, ref, {{rig::kBypass, 0.0}});
  for (int n : {256, 100})
  {
    Block b = kMaterial.slice(at, n);
    Block expected = b;
    ASSERT_EQ(r.run(b), kResultOk);
    audiocheck::RunReference(ref, expected, r.options.sampleRate);
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(FirstDifference(b.out[c], b.in[c]), -1) << Describe(b.out[c], b.in[c]);
    at += n;
  }
  EXPECT_EQ(r.latency(), 0u);
  r.runLoopTurn();
  EXPECT_EQ(r.restarts(), (std::vector<int32>{kLatencyChanged, kLatencyChanged}));

  // Processing picks up from the frozen states.
  Apply(r, ref, {{rig::kBypass, 1.0}});
  RunAndCompare(r, ref, at, {400, 129});
  EXPECT_EQ(r.latency(), 64u);
}

// The dry signal alone: output i = 1.001 x (i - delay) + d, d = +1e-15 for a new instance's
// first processed sample and alternating after it.
class BundleMixZero : public ::testing::TestWithParam<bool>
{
};

TEST_P(BundleMixZero, GivesTheDrySignalTimesOnePointZeroZeroOne)
{
  const bool oversampling = GetParam();
  const int delay = oversampling ? 64 : 0;
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  r.change(rig::kMix, 0.0);
  r.change(rig::kOversampling, oversampling ? 1.0 : 0.0);
  double d = 1e-15;
  int at = 0;
  for (int n : {500, 33, 700})
  {
    Block b = kMaterial.slice(at, n);
    ASSERT_EQ(r.run(b), kResultOk);
    for (int c = 0; c < 2; ++c)
    {
      std::vector<double> expected(static_cast<size_t>(n));
      double di = d;
      for (int i = 0; i < n; ++i, di = -di)
      {
        const int source = at + i - delay;
        const double dry = source < 0 ? 0.0 : kMaterial.channel[c][static_cast<size_t>(source)];
        expected[static_cast<size_t>(i)] = 1.001 * dry + di;
      }
      EXPECT_EQ(FirstDifference(b.out[c], expected), -1) << Describe(b.out[c], expected);
    }
    if (n % 2 == 1)
      d = -d;
    at += n;
  }
}

INSTANTIATE_TEST_SUITE_P(Oversampling, BundleMixZero, ::testing::Bool());

// The host's own bypass: the input, delayed by the reported latency, and no processing.
class BundleHostBypass : public ::testing::TestWithParam<bool>
{
};

TEST_P(BundleHostBypass, DelaysTheInputByTheLatencyAndStepsNothing)
{
  const bool oversampling = GetParam();
  const int latency = oversampling ? 64 : 0;
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kOversampling, oversampling ? 1.0 : 0.0});
  Apply(r, ref, changes);
  int at = RunAndCompare(r, ref, 0, {200});
  ASSERT_EQ(r.latency(), static_cast<uint32>(latency));

  r.change(rig::kHostBypass, 1.0);
  const int bypassStart = at;
  for (int n : {300, 150})
  {
    Block b = kMaterial.slice(at, n);
    ASSERT_EQ(r.run(b), kResultOk);
    for (int c = 0; c < 2; ++c)
    {
      std::vector<double> expected(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
      {
        const int source = at + i - latency;
        expected[static_cast<size_t>(i)] =
            source < bypassStart ? 0.0 : kMaterial.channel[c][static_cast<size_t>(source)];
      }
      EXPECT_EQ(FirstDifference(b.out[c], expected), -1) << Describe(b.out[c], expected);
    }
    at += n;
  }
  EXPECT_EQ(r.latency(), static_cast<uint32>(latency));

  // Back from the host's bypass: the block routine continues where it stopped.
  r.change(rig::kHostBypass, 0.0);
  RunAndCompare(r, ref, at, {256});
}

INSTANTIATE_TEST_SUITE_P(Oversampling, BundleHostBypass, ::testing::Bool());

TEST(BundleSampleSizes, ThirtyTwoBitAgreesWithSixtyFourBit)
{
  rig::Options o64;
  o64.sidechain = true;
  rig::Options o32 = o64;
  o32.sampleSize = kSample32;
  rig::BundleRig r64(o64);
  rig::BundleRig r32(o32);
  ASSERT_TRUE(r64.ok && r32.ok) << r64.error << r32.error;
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kOversampling, 1.0});
  changes.push_back({rig::kSidechain, 1.0});
  for (const Change& c : changes)
  {
    r64.change(c.id, c.normalized);
    r32.change(c.id, c.normalized);
  }
  int at = 0;
  for (int n : kBlockSizes)
  {
    Block b64 = kMaterial.slice(at, n, 2, 2);
    Block b32 = b64;
    ASSERT_EQ(r64.run(b64), kResultOk);
    ASSERT_EQ(r32.run(b32), kResultOk);
    for (int c = 0; c < 2; ++c)
    {
      std::vector<double> rounded(b64.out[c].size());
      for (size_t i = 0; i < rounded.size(); ++i)
        rounded[i] = static_cast<float>(b64.out[c][i]);
      EXPECT_EQ(FirstDifference(b32.out[c], rounded), -1) << Describe(b32.out[c], rounded);
    }
    at += n;
  }
  EXPECT_EQ(r32.latency(), 64u);
}

// The plug-in processes with subnormals read and written as zero and gives the host its
// floating-point mode back: after every process call the host's MXCSR is the one it had,
// whatever that was. While processing, a 32-bit host's subnormal float comes out of a copy as a
// zero of its sign (its conversion to a double reads it as zero); a 64-bit host's subnormal
// double is copied as it is, and every other sample as it is.
TEST(BundleFloatingPointMode, SubnormalsFlushWhileProcessingAndTheHostsModeComesBack)
{
  constexpr unsigned kDefault = 0x1f80; // every exception masked, round to nearest
  const unsigned hostModes[] = {kDefault, kDefault | 0x8000 /* FTZ */, kDefault | 0x0040 /* DAZ */,
                                kDefault | 0x2000 /* round down */};
  const double tiny64 = 1e-310;
  const double tiny32 = static_cast<double>(std::numeric_limits<float>::denorm_min()) * 5;
  for (int32 size : {kSample64, kSample32})
  {
    rig::Options o;
    o.sampleSize = size;
    rig::BundleRig r(o);
    ASSERT_TRUE(r.ok) << r.error;
    r.change(rig::kBypass, 0.0); // copies, which show what the plug-in read
    const double tiny = size == kSample64 ? tiny64 : tiny32;
    for (unsigned mode : hostModes)
    {
      Block b(8);
      for (int c = 0; c < 2; ++c)
        b.in[c] = {tiny, -tiny, 0.5, -0.25, tiny, 1.0, -tiny, 0.125};
      for (int32 c = 0; c < 2; ++c)
        r.write(0, c, b.in[c]);
      const unsigned saved = _mm_getcsr();
      _mm_setcsr(mode);
      const tresult result = r.processor->process(b.frames());
      const unsigned after = _mm_getcsr();
      _mm_setcsr(saved);
      ASSERT_EQ(result, kResultOk);
      for (int32 c = 0; c < 2; ++c)
        r.read(c, b.out[c]);
      EXPECT_EQ(after, mode) << std::hex << "host mode " << mode;
      for (int c = 0; c < 2; ++c)
      {
        for (size_t i = 0; i < 8; ++i)
        {
          const double x = b.in[c][i];
          const double want = std::fabs(x) == tiny && size == kSample32 ? std::copysign(0.0, x) : x;
          EXPECT_TRUE(audiocheck::SameBits(b.out[c][i], want))
              << (size == kSample64 ? "64" : "32") << "-bit, host mode " << std::hex << mode
              << std::dec << ", sample " << i << ": " << b.out[c][i] << " for " << x;
        }
      }
    }
  }
}

TEST(BundleChanges, OnlyTheLastPointOfABlockCountsFromItsFirstSample)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  int at = RunAndCompare(r, ref, 0, {300});

  // Two points for the threshold: the later one holds for the whole block, offset or not.
  r.change(rig::kThreshold, 0.9, 0);
  const double threshold = r.change(rig::kThreshold, 0.4, 250);
  const double ratio = r.change(rig::kRatio, 0.7, 120);
  const double mix = r.change(rig::kMix, 0.6, 299);
  ref.setParam(0, threshold);
  ref.setParam(3, ratio);
  ref.setParam(4, mix);
  at = RunAndCompare(r, ref, at, {300});
  // The values stay until changed again.
  RunAndCompare(r, ref, at, {300});
  EXPECT_NEAR(threshold, -30.0 + 0.4 * 40.0, 1e-12);
}

TEST(BundleNullBuffers, ACallWithoutBuffersDeliversItsChangesAndTouchesNothing)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  int at = RunAndCompare(r, ref, 0, {128});

  ProcessData& data = r.processor->data();
  const ProcessData saved = data;
  data.numInputs = 0;
  data.numOutputs = 0;
  data.inputs = nullptr;
  data.outputs = nullptr;

  // No frames: the changes land, the offset and every state stay.
  const double mix = r.change(rig::kMix, 0.3);
  ref.setParam(4, mix);
  ASSERT_EQ(r.processor->process(0), kResultOk);
  Block none(0);
  audiocheck::RunReference(ref, none, r.options.sampleRate);

  // Frames but no buffers: the plug-in runs over silence into its own scratch channels.
  ASSERT_EQ(r.processor->process(128), kResultOk);
  Block silence(128);
  audiocheck::RunReference(ref, silence, r.options.sampleRate);

  // A null channel array inside a bus is no crash either.
  data = saved;
  AudioBusBuffers inputBus = data.inputs[0];
  AudioBusBuffers outputBus = data.outputs[0];
  data.inputs[0].channelBuffers64 = nullptr;
  data.outputs[0].channelBuffers64 = nullptr;
  ASSERT_EQ(r.processor->process(64), kResultOk);
  Block silentAgain(64);
  audiocheck::RunReference(ref, silentAgain, r.options.sampleRate);
  data.inputs[0] = inputBus;
  data.outputs[0] = outputBus;

  RunAndCompare(r, ref, at, {256});
}

TEST(BundleInPlace, TheSameBufferForInputAndOutputGivesTheSameResult)
{
  rig::BundleRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kOversampling, 1.0});
  Apply(r, ref, changes);

  ProcessData& data = r.processor->data();
  Sample64** separate = data.outputs[0].channelBuffers64;
  data.outputs[0].channelBuffers64 = data.inputs[0].channelBuffers64;
  int at = 0;
  for (int n : {400, 77})
  {
    Block b = kMaterial.slice(at, n);
    Block expected = b;
    for (int32 c = 0; c < 2; ++c)
      r.write(0, c, b.in[c]);
    ASSERT_EQ(r.processor->process(n), kResultOk);
    audiocheck::RunReference(ref, expected, r.options.sampleRate);
    for (int32 c = 0; c < 2; ++c)
    {
      const double* inPlace = r.processor->channel64(kInput, 0, c);
      std::vector<double> got(inPlace, inPlace + n);
      const long mismatch = FirstMismatch(got, expected.out[c], ref);
      EXPECT_EQ(mismatch, -1) << DescribeMismatchAt(mismatch, got, expected.out[c]);
    }
    at += n;
  }
  data.outputs[0].channelBuffers64 = separate;
}

// Layouts with one main input channel: the missing right channel reads as silence.
struct LayoutCase
{
  const char* name;
  std::vector<SpeakerArrangement> inputs;
  std::vector<SpeakerArrangement> outputs;
  bool sidechain;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
  *os << c.name;
}

class BundleLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(BundleLayouts, MonoMainInputMatchesTheReferenceWithASilentRightChannel)
{
  const LayoutCase& l = GetParam();
  rig::Options o;
  o.inputs = l.inputs;
  o.outputs = l.outputs;
  o.sidechain = l.sidechain;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.processor->channelCount(kInput, 0), 1);
  const int outChannels = r.processor->channelCount(kOutput, 0);
  const int sideChannels = l.sidechain ? r.processor->channelCount(kInput, 1) : 0;
  ReferenceTovrel ref;
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kSidechain, l.sidechain ? 1.0 : 0.0});
  Apply(r, ref, changes);
  RunAndCompare(r, ref, 0, {512, 99}, 1, sideChannels, outChannels);
}

INSTANTIATE_TEST_SUITE_P(
    Mono, BundleLayouts,
    ::testing::Values(LayoutCase{"MonoToMono", {SpeakerArr::kMono}, {SpeakerArr::kMono}, false},
                      LayoutCase{"MonoWithStereoSidechainToStereo",
                                 {SpeakerArr::kMono, SpeakerArr::kStereo},
                                 {SpeakerArr::kStereo},
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadSample
{
  const char* name;
  int channel; // 0, 1 main; 2, 3 sidechain
  int at;
  double value;
  // Whether only the bad sample's own output is lost. A huge finite sample is not: the 5 Hz
  // section carries it on, finite, and the saturator overflows until it has decayed.
  bool losesOnlyItsOwnOutput;
};

void PrintTo(const BadSample& c, std::ostream* os)
{
  *os << c.name;
}

class BundleNonFinite : public ::testing::TestWithParam<BadSample>
{
};

TEST_P(BundleNonFinite, ABadSampleSpoilsAtMostItsOwnOutputAndProcessingRecovers)
{
  const BadSample& bad = GetParam();
  rig::Options o;
  o.sidechain = true;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  ReferenceTovrel ref;
  ref.setRecovery(true); // the recursive stages put a state that is no longer finite back to 0
  std::vector<Change> changes = kWorking;
  changes.push_back({rig::kSidechain, bad.channel >= 2 ? 1.0 : 0.0});
  Apply(r, ref, changes);
  int at = RunAndCompare(r, ref, 0, {300}, 2, 2);

  Block b = kMaterial.slice(at, 256, 2, 2);
  b.in[bad.channel][static_cast<size_t>(bad.at)] = bad.value;
  Block expected = b;
  ASSERT_EQ(r.run(b), kResultOk);
  audiocheck::RunReference(ref, expected, r.options.sampleRate);
  for (int c = 0; c < 2; ++c)
  {
    const long mismatch = FirstMismatch(b.out[c], expected.out[c], ref); // NaN where it has NaN
    EXPECT_EQ(mismatch, -1) << DescribeMismatchAt(mismatch, b.out[c], expected.out[c]);
    // At most the bad sample's own output is lost; a bad sidechain sample reaches no output.
    for (int i = 0; i < 256 && bad.losesOnlyItsOwnOutput; ++i)
    {
      if (bad.channel >= 2 || i != bad.at)
      {
        EXPECT_TRUE(std::isfinite(b.out[c][static_cast<size_t>(i)]))
            << "channel " << c << " at " << i;
      }
    }
  }
  // From then on the plug-in runs on as the reference does, from the recovered states.
  RunAndCompare(r, ref, at + 256, {512, 512}, 2, 2);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BundleNonFinite,
                         ::testing::Values(BadSample{"NaNOnTheLeft", 0, 100, std::nan(""), true},
                                           BadSample{"InfinityOnTheRight", 1, 7, HUGE_VAL, true},
                                           BadSample{"OverflowingSample", 0, 200, 1e200, false},
                                           BadSample{"NaNOnTheSidechain", 2, 30, std::nan(""),
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
