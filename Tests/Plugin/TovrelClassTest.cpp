// The plug-in class itself: its members through construction and initialisation, the parameter
// reaction, the reset, the meter hand-over, the state hooks, and changes made on the main thread
// while the audio thread runs a block.

#include "ClassRig.h"
#include "IControl.h"
#include "IGraphicsHeadless.h"
#include "MemoryStream.h"
#include "PluginMath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using audiocheck::Close;
using audiocheck::DescribeMismatchAt;
using audiocheck::FirstMismatch;
using audiocheck::SameBits;
using reference::ReferenceTovrel;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

IPtr<Tovrel> MakeTovrel()
{
  return IPtr<Tovrel>::adopt(new Tovrel(iplug::InstanceInfo()));
}

// Every field of a gain computer, bit for bit.
void ExpectSameGainComputer(const compressor& a, const compressor& b)
{
  EXPECT_TRUE(SameBits(a.attackCoef, b.attackCoef));
  EXPECT_TRUE(SameBits(a.releaseCoef, b.releaseCoef));
  EXPECT_TRUE(SameBits(a.envelope, b.envelope));
  EXPECT_TRUE(SameBits(a.sampleRate, b.sampleRate));
  EXPECT_EQ(a.holdCounter, b.holdCounter);
  EXPECT_EQ(a.holdSamples, b.holdSamples);
  EXPECT_TRUE(SameBits(a.gainDb, b.gainDb));
  EXPECT_TRUE(SameBits(a.kneeFactor, b.kneeFactor));
  EXPECT_TRUE(SameBits(a.ratio, b.ratio));
  EXPECT_TRUE(SameBits(a.thresholdDb, b.thresholdDb));
  EXPECT_TRUE(SameBits(a.kneeWidth, b.kneeWidth));
  EXPECT_TRUE(SameBits(a.kneeLow, b.kneeLow));
  EXPECT_TRUE(SameBits(a.kneeHigh, b.kneeHigh));
  EXPECT_TRUE(SameBits(a.slope, b.slope));
}

bool SameBytes(const void* a, const void* b, size_t n)
{
  return std::memcmp(a, b, n) == 0;
}

TEST(TovrelConstruction, KeepsTheConfigurationRecord)
{
  auto plug = MakeTovrel();
  EXPECT_STREQ(plug->GetPluginName(), "Tovrel");
  EXPECT_STREQ(plug->GetProductName(), "Tovrel");
  EXPECT_STREQ(plug->GetMfrName(), "Quillmere");
  EXPECT_STREQ(plug->GetBundleID(), tovrel::kBundleID);
  EXPECT_EQ(plug->GetPluginVersion(), 65536);
  EXPECT_EQ(plug->GetUniqueID(), 'T' << 24 | 'v' << 16 | 'r' << 8 | '1');
  EXPECT_EQ(plug->GetMfrID(), 'Q' << 24 | 'm' << 16 | 'r' << 8 | 'e');
  EXPECT_EQ(plug->NParams(), 10);
  ASSERT_EQ(plug->NPresets(), 1);
  EXPECT_STREQ(plug->GetPresetName(0), "empty");
  EXPECT_EQ(plug->NIOConfigs(), 8);
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_FALSE(plug->DoesMIDIIn());
  EXPECT_FALSE(plug->DoesMIDIOut());
  EXPECT_FALSE(plug->DoesMPE());
  EXPECT_TRUE(plug->DoesStateChunks());
  EXPECT_EQ(plug->GetPluginType(), iplug::kEffect);
  EXPECT_TRUE(plug->HasUI());
  EXPECT_EQ(plug->GetEditorWidth(), 416);
  EXPECT_EQ(plug->GetEditorHeight(), 778);
  EXPECT_EQ(plug->GetMinWidth(), 208);
  EXPECT_EQ(plug->GetMaxWidth(), 832);
  EXPECT_EQ(plug->GetMinHeight(), 389);
  EXPECT_EQ(plug->GetMaxHeight(), 1556);
  EXPECT_FALSE(plug->GetHostResizeEnabled());
}

TEST(TovrelConstruction, InitialisesTheParametersOfTheTable)
{
  auto plug = MakeTovrel();
  struct Row
  {
    int idx;
    const char* name;
    double value, min, max, step;
    const char* label;
    bool stepped;
  };
  const Row rows[] = {
      {0, "Threshold", 10, -30, 10, 0.1, "dB", false},
      {1, "Attack", 10, 0.02, 200, 0.1, "ms", false},
      {2, "Release", 100, 25, 500, 1, "ms", false},
      {3, "Ratio", 4, 1, 20, 0.1, ":1", false},
      {4, "Mix", 100, 0, 100, 1, "%", false},
      {5, "Output", 0, -20, 20, 0.1, "dB", false},
      {6, "", 0, 0, 1, 1, "", false}, // the framework's defaults
      {7, "External Sidechain", 0, 0, 1, 1, "", true},
      {8, "Bypass", 1, 0, 1, 1, "", true},
      {9, "Oversampling", 0, 0, 1, 1, "", true},
  };
  for (const Row& r : rows)
  {
    const iplug::IParam* p = plug->GetParam(r.idx);
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE(r.idx);
    EXPECT_STREQ(p->GetName(), r.name);
    EXPECT_EQ(p->Value(), r.value);
    EXPECT_EQ(p->GetMin(), r.min);
    EXPECT_EQ(p->GetMax(), r.max);
    EXPECT_EQ(p->GetStep(), r.step);
    EXPECT_STREQ(p->GetLabel(), r.label);
    EXPECT_STREQ(p->GetGroup(), "");
    EXPECT_EQ(p->GetStepped(), r.stepped);
    EXPECT_EQ(p->Unit(), iplug::IParam::kUnitCustom);
  }
  EXPECT_EQ(plug->GetParam(6)->Type(), iplug::IParam::kTypeNone);
  EXPECT_EQ(plug->GetParam(0)->Type(), iplug::IParam::kTypeDouble);
  EXPECT_EQ(plug->GetParam(8)->Type(), iplug::IParam::kTypeInt);
  // The power curve of Attack, Release and Ratio: normalised 0.5 is a quarter of the range.
  EXPECT_DOUBLE_EQ(plug->GetParam(2)->FromNormalized(0.5), 25 + 475 * 0.25);
  EXPECT_DOUBLE_EQ(plug->GetParam(5)->FromNormalized(0.5), 0.0);
  const iplug::IParam* oversampling = plug->GetParam(9);
  ASSERT_EQ(oversampling->NDisplayTexts(), 2);
  double value = -1;
  EXPECT_STREQ(oversampling->GetDisplayTextAtIdx(0, &value), "Oversampling Off");
  EXPECT_EQ(value, 0.0);
  EXPECT_STREQ(oversampling->GetDisplayTextAtIdx(1, &value), "Oversampling On");
  EXPECT_EQ(value, 1.0);
}

TEST(TovrelConstruction, StartsEveryMemberAtItsInitialValueAndRunsNoReaction)
{
  auto plug = MakeTovrel();
  TovrelProbe probe(*plug);
  EXPECT_EQ(probe.derived(), (TovrelProbe::Derived{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(probe.denormal(), 1e-15);
  EXPECT_EQ(probe.meterValue(), 0.0);
  EXPECT_EQ(probe.meterSent(), 0.0);
  ExpectSameGainComputer(probe.gainComputer(), compressor());
  EXPECT_EQ(probe.vu().needle, 1.0);
  for (int c = 0; c < 2; ++c)
  {
    const maxiDelayline& d = probe.dryDelay(c);
    EXPECT_EQ(d.position, 0);
    EXPECT_EQ(d.lastOutput, 0.0);
    EXPECT_EQ(d.gain, 1.0f);
    const std::array<double, maxiDelayline::capacity> zeros{};
    EXPECT_TRUE(SameBytes(d.buffer.data(), zeros.data(), sizeof zeros));
  }
  for (int i = 0; i < 4; ++i)
  {
    const OSAA& h = probe.halfBand(i);
    const std::array<double, OSAA::taps> zeros{};
    EXPECT_EQ(h.denormal, 1e-15);
    EXPECT_TRUE(SameBytes(h.history.data(), zeros.data(), sizeof zeros));
    EXPECT_TRUE(SameBytes(h.coefficients.data(), zeros.data(), sizeof zeros));
  }
  const svFilter blank{};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(SameBytes(&probe.highPass(i), &blank, sizeof blank)) << "section " << i;
}

TEST(TovrelInitialisation, DerivesEveryMemberFromTheDefaults)
{
  auto plug = MakeTovrel();
  auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  ASSERT_EQ(plug->initialize(host->unknownCast()), kResultOk);
  TovrelProbe probe(*plug);
  EXPECT_EQ(probe.derived(), (TovrelProbe::Derived{10, 10, 100, 4, 1.0, 1.0, 0, 1, 0, 0}));
  // Nothing but the derived members moves.
  ExpectSameGainComputer(probe.gainComputer(), compressor());
  EXPECT_EQ(probe.vu().needle, 1.0);
  EXPECT_EQ(probe.denormal(), 1e-15);
  EXPECT_EQ(plug->GetLatency(), 0);
  plug->terminate();
}

// One row of the reaction table: the plain value the parameter holds, and what it makes of the
// derived members.
struct Reaction
{
  int idx;
  double value;
  std::function<void(TovrelProbe::Derived&)> effect;
};

class TovrelReaction : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(plug->initialize(host->unknownCast()), kResultOk);
    // Away from the defaults, so that every switch row changes something.
    for (auto [idx, v] : {std::pair{7, 1.0}, {9, 1.0}})
    {
      plug->GetParam(idx)->Set(v);
      plug->OnParamChange(idx);
    }
  }
  void TearDown() override { plug->terminate(); }

  void react(int idx, double value)
  {
    if (iplug::IParam* p = plug->GetParam(idx))
      p->Set(value);
    plug->OnParamChange(idx);
  }

  IPtr<harness::HostApplication> host =
      IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  IPtr<Tovrel> plug = MakeTovrel();
  TovrelProbe probe{*plug};
};

TEST_F(TovrelReaction, EveryRowStoresItsMemberAndNothingElse)
{
  const double kLog = 0.1151292546497;
  const Reaction rows[] = {
      {0, -12.34, [](auto& d) { d.threshold = -12.34; }},
      {0, -30, [](auto& d) { d.threshold = -30; }},
      {1, 0.02, [](auto& d) { d.attack = 0.02; }},
      {1, 137.5, [](auto& d) { d.attack = 137.5; }},
      {2, 500, [](auto& d) { d.release = 500; }},
      {3, 20, [](auto& d) { d.ratio = 20; }},
      {3, 1, [](auto& d) { d.ratio = 1; }},
      {4, 50, [](auto& d) { d.mix = 0.5; }},
      {4, 0, [](auto& d) { d.mix = 0.0; }},
      {4, 33, [](auto& d) { d.mix = 33.0 / 100; }},
      {5, 0, [](auto& d) { d.outputGain = 1.0; }},
      {5, -20, [&](auto& d) { d.outputGain = std::exp(-20 * kLog); }},
      {5, 20, [&](auto& d) { d.outputGain = std::exp(20 * kLog); }},
      {7, 0, [](auto& d) { d.sidechain = 0; }},
      {7, 1, [](auto& d) { d.sidechain = 1; }},
      {8, 0, [](auto& d) { d.processOn = 0; }},
      {8, 1, [](auto& d) { d.processOn = 1; }},
      {9, 0, [](auto& d) { d.oversampling = 0, d.oversamplingLatency = 0; }},
      {9, 1, [](auto& d) { d.oversampling = 2, d.oversamplingLatency = 64; }},
  };
  for (const Reaction& row : rows)
  {
    SCOPED_TRACE(testing::Message() << "index " << row.idx << " at " << row.value);
    TovrelProbe::Derived expected = probe.derived();
    row.effect(expected);
    const std::uint64_t changes = probe.paramChanges();
    react(row.idx, row.value);
    EXPECT_EQ(probe.derived(), expected);
    // Else a block running meanwhile would take the new value only at its next chunk.
    EXPECT_GT(probe.paramChanges(), changes);
  }
  // The figures the gains stand for.
  react(5, -20);
  EXPECT_NEAR(probe.derived().outputGain, 0.1, 1e-12);
  react(5, 20);
  EXPECT_NEAR(probe.derived().outputGain, 10.0, 1e-11);
}

TEST_F(TovrelReaction, TheMeterAndUnknownIndicesChangeNothing)
{
  const TovrelProbe::Derived before = probe.derived();
  react(6, 1.0);
  for (int idx : {-1, 10, 65536})
    plug->OnParamChange(idx);
  EXPECT_EQ(probe.derived(), before);
}

TEST_F(TovrelReaction, ASwitchValueThatIsNotANumberLeavesItsMembers)
{
  const TovrelProbe::Derived before = probe.derived();
  for (int idx : {7, 8, 9})
  {
    plug->GetParam(idx)->Set(kNaN);
    ASSERT_TRUE(std::isnan(plug->GetParam(idx)->Value()));
    plug->OnParamChange(idx);
  }
  EXPECT_EQ(probe.derived(), before);
  EXPECT_EQ(before.oversampling, 2);
  EXPECT_EQ(before.oversamplingLatency, 64);
}

TEST_F(TovrelReaction, AnEditorEditReactsOnTheSpotAndAHostControllerWriteDoesNot)
{
  plug->SetParameterValue(ParamIndex::Mix, 0.25);
  EXPECT_EQ(probe.derived().mix, 0.25);
  // The host writing through the controller: only the parameter moves; the members follow with
  // the next block that carries the change.
  ASSERT_EQ(plug->setParamNormalized(ParamIndex::Mix, 0.75), kResultOk);
  EXPECT_EQ(plug->GetParam(ParamIndex::Mix)->Value(), 75.0);
  EXPECT_EQ(probe.derived().mix, 0.25);
}

// Runs blocks through the rig and a reference, expecting matching outputs and meter values and
// the same offset.
int RunBoth(ClassRig& r, ReferenceTovrel& ref, int start, const std::vector<int>& sizes)
{
  for (int n : sizes)
  {
    Block b(n);
    for (int c = 0; c < 4; ++c)
    {
      const auto x = audiocheck::Signal(start + n, static_cast<unsigned>(c + 1));
      std::copy(x.begin() + start, x.end(), b.in[c].begin());
    }
    Block expected = b;
    EXPECT_EQ(r.run(b), kResultOk);
    audiocheck::RunReference(ref, expected, r.rate);
    for (int c = 0; c < 2; ++c)
    {
      const long at = FirstMismatch(b.out[c], expected.out[c], ref);
      EXPECT_EQ(at, -1) << DescribeMismatchAt(at, b.out[c], expected.out[c]);
    }
    EXPECT_TRUE(Close(r.probe.meterValue(), ref.meterValue()))
        << r.probe.meterValue() << " vs " << ref.meterValue();
    EXPECT_TRUE(SameBits(r.probe.denormal(), ref.mDenormal));
    start += n;
  }
  return start;
}

void ApplyWorking(ClassRig& r, ReferenceTovrel& ref, bool oversampling)
{
  const std::pair<ParamID, double> changes[] = {
      {0, 0.55}, {1, 0.2}, {2, 0.3}, {3, 0.5}, {4, 0.8}, {5, 0.6}, {9, oversampling ? 1.0 : 0.0}};
  for (auto [id, normalized] : changes)
    ref.setParam(static_cast<int>(id), r.change(id, normalized));
}

TEST(TovrelMeter, HoldsTheLastVuValueOfABlockAndZeroInPassThrough)
{
  ClassRig r;
  ASSERT_TRUE(r.ready);
  ReferenceTovrel ref;
  ApplyWorking(r, ref, true);
  int at = RunBoth(r, ref, 0, {700, 3});
  const double meter = r.probe.meterValue();
  EXPECT_GT(meter, 0.0);
  EXPECT_LT(meter, 1.0); // the compressor is reducing the gain

  // A processing block of no frames leaves the meter alone.
  Block none(0);
  ASSERT_EQ(r.run(none), kResultOk);
  EXPECT_EQ(r.probe.meterValue(), meter);

  // "Bypass" 0: a pass-through block, meter 0.0, latency 0.
  ref.setParam(8, r.change(8, 0.0));
  Block copy(100);
  copy.in[0].assign(100, 0.5);
  ASSERT_EQ(r.run(copy), kResultOk);
  EXPECT_EQ(r.probe.meterValue(), 0.0);
  EXPECT_EQ(r.plug->GetLatency(), 0);
  EXPECT_EQ(copy.out[0], copy.in[0]);
  EXPECT_EQ(copy.out[1], copy.in[1]);
  audiocheck::RunReference(ref, copy, r.rate);

  // Back to processing: the states and the offset's sign continue from the last processed sample.
  ref.setParam(8, r.change(8, 1.0));
  RunBoth(r, ref, at, {256});
  EXPECT_EQ(r.plug->GetLatency(), 64);
}

TEST(TovrelReset, SetUpAndStopPutBackTheGainComputerOnly)
{
  ClassRig r;
  ASSERT_TRUE(r.ready);
  ReferenceTovrel ref;
  ApplyWorking(r, ref, true);
  int at = RunBoth(r, ref, 0, {900});
  ASSERT_NE(r.probe.gainComputer().envelope, 0.0);

  // Everything but the gain computer, as the block left it.
  const TovrelProbe::Derived derived = r.probe.derived();
  const double denormal = r.probe.denormal();
  const double meter = r.probe.meterValue();
  const VUClass vu = r.probe.vu();
  const auto delay = std::make_unique<maxiDelayline>(r.probe.dryDelay(0));
  const OSAA halfBand = r.probe.halfBand(1);
  const svFilter highPass = r.probe.highPass(2);
  auto expectOthersKept = [&]
  {
    EXPECT_EQ(r.probe.derived(), derived);
    EXPECT_EQ(r.probe.denormal(), denormal);
    EXPECT_EQ(r.probe.meterValue(), meter);
    EXPECT_EQ(r.probe.vu().needle, vu.needle);
    EXPECT_TRUE(SameBytes(&r.probe.dryDelay(0), delay.get(), sizeof(maxiDelayline)));
    EXPECT_TRUE(SameBytes(&r.probe.halfBand(1), &halfBand, sizeof halfBand));
    EXPECT_TRUE(SameBytes(&r.probe.highPass(2), &highPass, sizeof highPass));
  };

  // Switching processing on does not reset.
  ASSERT_EQ(r.plug->setProcessing(true), kResultOk);
  EXPECT_NE(r.probe.gainComputer().envelope, 0.0);

  // Switching it off does.
  ASSERT_EQ(r.plug->setProcessing(false), kResultOk);
  ExpectSameGainComputer(r.probe.gainComputer(), compressor());
  expectOthersKept();

  // A new set-up at 96 kHz resets too; the gain computer keeps its 44.1 kHz time base.
  ASSERT_EQ(r.plug->setActive(false), kResultOk);
  r.rate = 96000.0;
  ProcessSetup setup{kRealtime, kSample64, r.maxFrames, r.rate};
  ASSERT_EQ(r.plug->setupProcessing(setup), kResultOk);
  const compressor& g = r.probe.gainComputer();
  EXPECT_EQ(g.attackCoef, 0.9793314582608171);
  EXPECT_EQ(g.releaseCoef, 0.9979136668688285);
  EXPECT_EQ(g.envelope, 0.0);
  EXPECT_EQ(g.sampleRate, 44100.0);
  EXPECT_EQ(g.holdCounter, 0);
  EXPECT_EQ(g.holdSamples, 0);
  EXPECT_EQ(g.gainDb, 0.0);
  EXPECT_EQ(g.kneeFactor, 0.0);
  EXPECT_EQ(g.ratio, 4.0);
  EXPECT_EQ(g.thresholdDb, 0.0);
  EXPECT_TRUE(SameBits(g.kneeWidth, -0.0));
  EXPECT_EQ(g.kneeLow, 0.0);
  EXPECT_EQ(g.kneeHigh, 0.0);
  EXPECT_EQ(g.slope, 0.75);
  expectOthersKept();

  // Audio afterwards runs from the reset gain computer and the kept states, at the new rate.
  ASSERT_EQ(r.plug->setActive(true), kResultOk);
  ASSERT_EQ(r.plug->setProcessing(true), kResultOk);
  ref.reset();
  RunBoth(r, ref, at, {300});
  EXPECT_EQ(r.probe.gainComputer().sampleRate, 44100.0);
}

// The set-ups of a sample whose parameters read as the last set-ups' are left out; a reset puts
// the gain computer's own set-ups back, so the first processed sample after it must set it up
// again though no parameter changed.
TEST(TovrelReset, TheFirstSampleAfterAResetSetsTheGainComputerUpAgain)
{
  ClassRig r;
  ASSERT_TRUE(r.ready);
  ReferenceTovrel ref;
  ApplyWorking(r, ref, false);
  RunBoth(r, ref, 0, {700});
  ASSERT_EQ(r.plug->setProcessing(false), kResultOk);
  ASSERT_EQ(r.plug->setProcessing(true), kResultOk);
  ref.reset();
  RunBoth(r, ref, 1500, {400}); // a hit of the material, loud enough to compress
  const compressor& g = r.probe.gainComputer();
  EXPECT_TRUE(SameBits(g.thresholdDb, ref.gainComputer().thresholdDb));
  EXPECT_TRUE(SameBits(g.ratio, ref.gainComputer().ratio));
  EXPECT_TRUE(SameBits(g.attackCoef, ref.gainComputer().attackCoef));
  EXPECT_TRUE(SameBits(g.releaseCoef, ref.gainComputer().releaseCoef));
}

// A control bound to the meter parameter, in a headless editor, to see what the needle gets.
class NeedleProbe : public iplug::igraphics::IControl
{
public:
  NeedleProbe() : IControl(iplug::igraphics::IRECT(0, 0, 10, 10), ParamIndex::Meter) {}
  void Draw(iplug::igraphics::IGraphics&) override {}
};

TEST(TovrelIdle, HandsAChangedMeterValueToTheNeedleOnly)
{
  ClassRig r;
  ASSERT_TRUE(r.ready);
  NeedleProbe* needle = nullptr;
  r.plug->mMakeGraphicsFunc = [&r]
  { return new iplug::igraphics::IGraphicsHeadless(*r.plug, 416, 778, 60, 1.f); };
  r.plug->mLayoutFunc = [&needle](iplug::igraphics::IGraphics* g)
  {
    needle = new NeedleProbe();
    g->AttachControl(needle);
  };
  ASSERT_NE(r.plug->OpenWindow(nullptr), nullptr);
  ASSERT_NE(needle, nullptr);

  ReferenceTovrel ref;
  ApplyWorking(r, ref, false);
  RunBoth(r, ref, 0, {500});
  const TovrelProbe::Derived derived = r.probe.derived();
  r.plug->OnIdle();
  EXPECT_EQ(r.probe.meterSent(), r.probe.meterValue());
  EXPECT_TRUE(Close(r.probe.meterSent(), ref.meterValue()));
  EXPECT_DOUBLE_EQ(needle->GetValue(), r.probe.meterValue());
  // The hand-over is for the needle alone: no parameter value, no reaction.
  EXPECT_EQ(r.plug->GetParam(ParamIndex::Meter)->Value(), 0.0);
  EXPECT_EQ(r.probe.derived(), derived);

  // An unchanged meter value is not handed over again: a value the needle got otherwise stays.
  needle->SetValueFromDelegate(0.2);
  r.plug->OnIdle();
  EXPECT_DOUBLE_EQ(needle->GetValue(), 0.2);

  // Values outside 0..1 reach the needle limited; a NaN always counts as a change.
  r.probe.setMeterValue(1.7);
  r.plug->OnIdle();
  EXPECT_EQ(needle->GetValue(), 1.0);
  r.probe.setMeterValue(kNaN);
  r.plug->OnIdle();
  EXPECT_TRUE(std::isnan(r.probe.meterSent()));
  needle->SetValueFromDelegate(0.4);
  r.plug->OnIdle();
  EXPECT_EQ(needle->GetValue(), 0.0);
  r.plug->CloseWindow();
}

TEST(TovrelState, SavesTheEditorRecordThenTheTenValuesAndLoadsThemBack)
{
  ClassRig from;
  ASSERT_TRUE(from.ready);
  const std::pair<int, double> values[] = {{0, -12.34}, {1, 33.3}, {2, 250}, {3, 7.5}, {4, 42},
                                           {5, -6.5},   {6, 0.25}, {7, 1},   {8, 0},   {9, 1}};
  for (auto [idx, v] : values)
  {
    from.plug->GetParam(idx)->Set(v);
    from.plug->OnParamChange(idx);
  }
  iplug::IByteChunk chunk;
  ASSERT_TRUE(from.plug->SerializeState(chunk));
  ASSERT_EQ(chunk.Size(), 92);
  int32 width = -1, height = -1;
  float scale = -1;
  EXPECT_EQ(chunk.Get(&width, 0), 4);
  EXPECT_EQ(chunk.Get(&height, 4), 8);
  EXPECT_EQ(chunk.Get(&scale, 8), 12);
  EXPECT_EQ(width, 0); // no editor opened yet
  EXPECT_EQ(height, 0);
  EXPECT_EQ(scale, 0.f);
  for (int i = 0; i < 10; ++i)
  {
    double v = kNaN;
    EXPECT_EQ(chunk.Get(&v, 12 + 8 * i), 20 + 8 * i);
    EXPECT_EQ(v, values[i].second) << "parameter " << i;
  }

  ClassRig to;
  ASSERT_TRUE(to.ready);
  EXPECT_EQ(to.plug->UnserializeState(chunk, 0), 92);
  for (auto [idx, v] : values)
    EXPECT_EQ(to.plug->GetParam(idx)->Value(), v) << "parameter " << idx;
  EXPECT_EQ(to.probe.derived(), from.probe.derived()); // the reaction ran for every index

  // A chunk that ends early: the values before the end load, the reaction still runs.
  iplug::IByteChunk shortChunk;
  shortChunk.PutBytes(chunk.GetData(), 12 + 8 * 3 + 5);
  ClassRig partial;
  ASSERT_TRUE(partial.ready);
  EXPECT_EQ(partial.plug->UnserializeState(shortChunk, 0), -1);
  EXPECT_EQ(partial.plug->GetParam(2)->Value(), 250.0);
  EXPECT_EQ(partial.plug->GetParam(3)->Value(), 4.0);
  EXPECT_EQ(partial.probe.derived().release, 250.0);
}

TEST(TovrelState, TravelsThroughTheHostStreamWithTheBypassFlag)
{
  ClassRig from;
  ASSERT_TRUE(from.ready);
  from.change(65536, 1.0); // the host's bypass
  from.change(0, 0.25);
  Block none(0);
  ASSERT_EQ(from.run(none), kResultOk);
  auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
  ASSERT_EQ(from.plug->getState(stream.get()), kResultOk);
  ASSERT_EQ(stream->bytes().size(), 96u);
  int32 flag = 0;
  std::memcpy(&flag, stream->bytes().data() + 92, 4);
  EXPECT_EQ(flag, 1);

  ClassRig to;
  ASSERT_TRUE(to.ready);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(to.plug->setState(stream.get()), kResultOk);
  EXPECT_EQ(to.plug->GetParam(0)->Value(), -20.0);
  EXPECT_EQ(to.probe.derived().threshold, -20.0);
  EXPECT_EQ(to.plug->getParamNormalized(65536), 1.0);
  EXPECT_EQ(to.plug->getParamNormalized(0), 0.25);
}

// A change made on the main thread while the audio thread runs a block lands at one sample
// boundary: the output equals the reference with the change applied exactly there.
struct MidBlockCase
{
  const char* name;
  int idx;
  double normalized;
};

void PrintTo(const MidBlockCase& c, std::ostream* os)
{
  *os << c.name;
}

class TovrelMidBlock : public ::testing::TestWithParam<MidBlockCase>
{
};

// The sample boundary k (0..n) at which applying the change to the reference reproduces the
// plug-in's block bit for bit, or -1; *landed receives the reference as it ends that block. The
// reference computes with the plug-in's vector math (PluginMath.h).
int FindLanding(const ReferenceTovrel& before, const Block& actual, int idx, double plain,
                double rate, ReferenceTovrel* landed)
{
  const int n = actual.frames();
  ReferenceTovrel unchanged = before;
  Block plain0 = actual;
  audiocheck::RunReference(unchanged, plain0, rate);
  long first = n;
  for (int c = 0; c < 2; ++c)
  {
    const long d = audiocheck::FirstDifference(actual.out[c], plain0.out[c]);
    if (d >= 0 && d < first)
      first = d;
  }
  // The change shows from the sample it lands on, or one later for the gain computer's inputs.
  for (long k = first; k >= 0 && k >= first - 2; --k)
  {
    ReferenceTovrel changed = before;
    Block candidate = actual;
    audiocheck::RunReference(changed, candidate, rate, 2,
                             [&](int s, ReferenceTovrel& ref)
                             {
                               if (s == k)
                                 ref.setParam(idx, plain);
                             });
    if (audiocheck::FirstDifference(candidate.out[0], actual.out[0]) == -1 &&
        audiocheck::FirstDifference(candidate.out[1], actual.out[1]) == -1)
    {
      *landed = changed;
      return static_cast<int>(k);
    }
  }
  return -1;
}

TEST_P(TovrelMidBlock, LandsAtASampleBoundary)
{
  const MidBlockCase& p = GetParam();
  constexpr int kFrames = 32768; // longer than a scheduler time slice
  bool sawMidBlock = false;
  // The main thread waits a number of loop turns (not a time) before its change: more after a
  // change that landed before the block, fewer after one that landed behind it, until one lands
  // inside. Every trial must match the reference at its landing point, wherever that is.
  double spins = 256;
  for (int trial = 0; trial < 60 && !sawMidBlock; ++trial)
  {
    ClassRig r(kFrames);
    ASSERT_TRUE(r.ready);
    ReferenceTovrel ref;
    ref.setMath(audiocheck::PluginMath());
    ApplyWorking(r, ref, true); // oversampling makes each sample long enough to land in
    RunBoth(r, ref, 0, {64});
    const double plain = r.plug->GetParam(p.idx)->FromNormalized(p.normalized);

    Block b(kFrames);
    for (int c = 0; c < 4; ++c)
      b.in[c] = audiocheck::Signal(kFrames, static_cast<unsigned>(c + 11));
    std::atomic<bool> started{false};
    std::thread audio(
        [&]
        {
          started.store(true);
          r.run(b);
        });
    while (!started.load())
      std::this_thread::yield();
    volatile unsigned long sink = 0;
    for (unsigned long i = 0; i < static_cast<unsigned long>(spins); ++i)
      sink = sink + i;
    r.plug->SetParameterValue(p.idx, p.normalized); // the editor's path, on the main thread
    audio.join();

    ReferenceTovrel landed;
    const int k = FindLanding(ref, b, p.idx, plain, r.rate, &landed);
    ASSERT_GE(k, 0) << "the block matches no single landing point (trial " << trial << ")";
    // The VU went on at the same pace: fed 0.0 from a mid-block "Bypass" 0 on. ("Bypass" 0 before
    // the block starts makes it a pass-through block, whose outputs look the same as copies made
    // from its first sample on, but whose meter is 0.0.)
    if (p.idx == ParamIndex::Bypass && k == 0)
      EXPECT_TRUE(r.probe.meterValue() == 0.0 ||
                  SameBits(r.probe.meterValue(), landed.meterValue()));
    else
      EXPECT_TRUE(SameBits(r.probe.meterValue(), landed.meterValue()));
    sawMidBlock = k > 0 && k < kFrames;
    if (p.idx == ParamIndex::Bypass && k < kFrames)
    {
      // The rest of the block copies its input, and the block ends at latency 0.
      for (int c = 0; c < 2; ++c)
        EXPECT_EQ(b.out[c][kFrames - 1], b.in[c][kFrames - 1]);
      EXPECT_EQ(r.plug->GetLatency(), 0);
      Block next(32);
      next.in[0].assign(32, 0.25);
      ASSERT_EQ(r.run(next), kResultOk);
      EXPECT_EQ(next.out[0], next.in[0]);
      EXPECT_EQ(r.probe.meterValue(), 0.0);
    }
    spins = k == 0 ? spins * 2 : spins / 2;
  }
  EXPECT_TRUE(sawMidBlock) << "no trial landed inside the block";
}

INSTANTIATE_TEST_SUITE_P(MainThread, TovrelMidBlock,
                         ::testing::Values(MidBlockCase{"Mix", ParamIndex::Mix, 0.25},
                                           MidBlockCase{"Threshold", ParamIndex::Threshold, 0.2},
                                           MidBlockCase{"Bypass", ParamIndex::Bypass, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
