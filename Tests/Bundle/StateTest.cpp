// The saved state of the built bundle, saved and loaded through its component as a host does:
// the 96-byte layout, round trips, clamping and rounding, the trailing host-bypass flag, short,
// long and failing streams, WaveLab's streams, and the parameter reactions after a load.

#include "BlockCheck.h"
#include "HostRig.h"
#include "IPlugView.h"
#include "ScriptedStream.h"
#include "StateLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using audiocheck::Describe;
using audiocheck::FirstDifference;
using audiocheck::SameBits;
using bundle::Bytes;
using bundle::ExpectBlockLikeReference;
using bundle::HostRig;
using bundle::Material;
using bundle::ScriptedStream;
using bundle::State;
using bundle::Values;
using reference::ReferenceTovrel;

namespace
{

// In range and on their steps, and different from the defaults and from kBefore in every value.
const Values kSaved = {-12.3, 55.5, 250.0, 8.5, 42.0, -6.5, 0.25, 1.0, 0.0, 1.0};
// What an instance holds before the load under test.
const Values kBefore = {-6.0, 20.0, 200.0, 2.0, 80.0, 3.0, 0.75, 0.0, 1.0, 0.0};

const State kWhole = {500, 600, 1.25f, kSaved, 1};
// Before a load whose flag is off, the host's bypass is on, so that a flag read shows.
const State kBeforeState = {7, 8, 2.f, kBefore, 1};
const State kWholeFlagOff = {500, 600, 1.25f, kSaved, 0};

tresult Load(HostRig& r, IBStream* stream)
{
  return r.component()->setState(stream);
}

IPtr<ScriptedStream> Script(const Bytes& bytes)
{
  return IPtr<ScriptedStream>::adopt(new ScriptedStream(bytes));
}

// The state in force, as the next save shows it.
State InForce(HostRig& r)
{
  const Bytes bytes = r.save();
  EXPECT_EQ(bytes.size(), bundle::kStateSize);
  return bytes.size() == bundle::kStateSize ? bundle::Decode(bytes) : State{};
}

void ExpectSameValues(const Values& actual, const Values& expected)
{
  for (size_t i = 0; i < 10; ++i)
    EXPECT_TRUE(SameBits(actual[i], expected[i]))
        << "parameter " << i << ": " << actual[i] << " instead of " << expected[i];
}

// The host's parameter objects show the values in force.
void ExpectHostShows(HostRig& r, const Values& values)
{
  for (ParamID id = 0; id < 10; ++id)
    EXPECT_DOUBLE_EQ(r.controller()->getParamNormalized(id),
                     r.controller()->plainParamToNormalized(id, values[id]))
        << "host parameter " << id;
}

ReferenceTovrel::Params ParamsOf(const Values& v)
{
  ReferenceTovrel::Params p;
  p.threshold = v[0];
  p.attack = v[1];
  p.release = v[2];
  p.ratio = v[3];
  p.mix = v[4];
  p.output = v[5];
  p.sidechain = static_cast<int>(v[7]);
  p.bypass = static_cast<int>(v[8]);
  p.oversampling = static_cast<int>(v[9]);
  return p;
}

TEST(BundleState, SaveBeforeAnyEditorGivesAZeroRecordTheDefaultsAndNoBypass)
{
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes bytes = r.save();
  ASSERT_EQ(bytes.size(), bundle::kStateSize);
  const State s = bundle::Decode(bytes);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_TRUE(SameBits(s.scale, 0.0f)) << s.scale; // +0.0, no other zero
  ExpectSameValues(s.values, bundle::kDefaults);
  EXPECT_EQ(s.flag, 0);
}

TEST(BundleState, EveryFieldSitsAtItsOffsetInNativeLittleEndianOrder)
{
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  // With no editor open a loaded record is what the next save writes.
  ASSERT_EQ(r.load(bundle::Encode({500, 600, 1.25f, bundle::kDefaults, 0})), kResultOk);
  ASSERT_TRUE(r.start());

  // Known values, half through the controller (which sets the parameter at once), half with the
  // audio as parameter changes; the host's bypass with the audio.
  const double normalized[10] = {0.25, 0.5, 0.3, 0.7, 0.42, 0.75, 0.25, 1.0, 0.0, 1.0};
  Values expected{};
  for (ParamID id = 0; id < 10; ++id)
  {
    if (id < 5)
    {
      ASSERT_EQ(r.controller()->setParamNormalized(id, normalized[id]), kResultOk);
      expected[id] = r.controller()->normalizedParamToPlain(id, normalized[id]);
    }
    else
    {
      expected[id] = r.change(id, normalized[id]);
    }
  }
  r.change(rig::kHostBypass, 1.0);
  ASSERT_EQ(r.processor->process(0), kResultOk);
  // The conversions are those of the parameter table: linear, or a power curve of 2.
  const double plain[10] = {-20.0,
                            0.02 + 199.98 * 0.25,
                            25.0 + 475.0 * 0.09,
                            1.0 + 19.0 * 0.49,
                            42.0,
                            10.0,
                            0.25,
                            1.0,
                            0.0,
                            1.0};
  for (size_t i = 0; i < 10; ++i)
    EXPECT_NEAR(expected[i], plain[i], 1e-9) << "parameter " << i;

  const Bytes bytes = r.save();
  ASSERT_EQ(bytes.size(), 96u);
  EXPECT_EQ(bundle::Get<int32>(bytes, 0), 500);
  EXPECT_EQ(bundle::Get<int32>(bytes, 4), 600);
  EXPECT_EQ(bundle::Get<float>(bytes, 8), 1.25f);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_TRUE(SameBits(bundle::Get<double>(bytes, bundle::ValueOffset(i)), expected[i]))
        << "value " << i << " at offset " << bundle::ValueOffset(i);
  EXPECT_EQ(bundle::Get<int32>(bytes, 92), 1);

  // Least significant byte first, no header: 500 is 0x1F4, 1.25f is 0x3FA00000, -20.0 is
  // 0xC034000000000000, the flag 1.
  const std::pair<size_t, uint8> kRaw[] = {{0, 0xF4},  {1, 0x01},  {2, 0x00},  {3, 0x00},
                                           {4, 0x58},  {5, 0x02},  {8, 0x00},  {10, 0xA0},
                                           {11, 0x3F}, {12, 0x00}, {18, 0x34}, {19, 0xC0},
                                           {92, 0x01}, {93, 0x00}, {94, 0x00}, {95, 0x00}};
  for (const auto& [offset, byte] : kRaw)
    EXPECT_EQ(bytes[offset], byte) << "byte " << offset;
}

TEST(BundleState, SaveLoadIntoAFreshInstanceAndSaveAgainGivesTheSameBytes)
{
  HostRig from;
  ASSERT_TRUE(from.ok) << from.error;
  ASSERT_EQ(from.load(bundle::Encode({416, 778, 1.5f, bundle::kDefaults, 0})), kResultOk);
  ASSERT_TRUE(from.start());
  Values values{};
  const double normalized[10] = {0.1, 0.9, 0.55, 0.33, 0.07, 0.61, 0.5, 1.0, 0.0, 1.0};
  for (ParamID id = 0; id < 10; ++id)
    values[id] = from.change(id, normalized[id]);
  from.change(rig::kHostBypass, 1.0);
  ASSERT_EQ(from.processor->process(0), kResultOk);
  const Bytes first = from.save();
  ASSERT_EQ(first.size(), 96u);
  EXPECT_EQ(bundle::Decode(first).flag, 1);

  HostRig to;
  ASSERT_TRUE(to.ok) << to.error;
  auto stream = Script(first);
  ASSERT_EQ(Load(to, stream.get()), kResultOk);
  EXPECT_EQ(stream->seeks, std::vector<int64>{92}); // the flag read from its place
  ExpectHostShows(to, values);
  EXPECT_EQ(to.controller()->getParamNormalized(rig::kHostBypass), 1.0);

  // The editor record is remembered for the next opening: 416 x 778 at scale 1.5.
  IPtr<IPlugView> view = IPtr<IPlugView>::adopt(to.controller()->createView(ViewType::kEditor));
  ASSERT_TRUE(view);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 624);
  EXPECT_EQ(size.getHeight(), 1167);
  view.reset();

  // The processing side's bypass follows the host's blocks, not the load.
  const State loaded = InForce(to);
  ExpectSameValues(loaded.values, values);
  EXPECT_EQ(loaded.width, 416);
  EXPECT_EQ(loaded.height, 778);
  EXPECT_EQ(loaded.scale, 1.5f);
  EXPECT_EQ(loaded.flag, 0);

  // Once the host hands its bypass to the audio, the save is the first one, byte for byte.
  ASSERT_TRUE(to.start());
  to.change(rig::kHostBypass, to.controller()->getParamNormalized(rig::kHostBypass));
  ASSERT_EQ(to.processor->process(0), kResultOk);
  EXPECT_EQ(to.save(), first);
}

struct Stored
{
  ParamID id;
  double stored;
  double loaded;
};

TEST(BundleState, LoadedValuesAreRoundedToTheirStepHalvesAwayFromZeroThenClamped)
{
  const Stored kCases[] = {
      {0, 55.0, 10.0}, {0, -31.0, -30.0}, {0, -12.34, -12.34}, // continuous: not snapped
      {1, 0.0, 0.02},  {1, 33.33, 33.33}, {2, 1000.0, 500.0},  {2, 250.5, 250.5},  {3, 0.5, 1.0},
      {3, 21.0, 20.0}, {4, 100.5, 100.0}, {4, 42.7, 42.7},     {5, -20.01, -20.0}, {5, 20.5, 20.0},
      {6, 0.25, 0.25}, {6, 1.5, 1.0},     {7, 0.4, 0.0},       {7, 0.5, 1.0},      {8, 0.4, 0.0},
      {8, 0.5, 1.0},   {9, 0.4, 0.0},     {9, 0.5, 1.0},       {9, 0.49999, 0.0},  {8, 7.0, 1.0},
      {7, -0.5, 0.0}, // rounds to -1, then clamped
      {9, 1.5, 1.0},  // rounds to 2, then clamped
  };
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  for (const Stored& c : kCases)
  {
    SCOPED_TRACE(testing::Message() << "parameter " << c.id << " stored as " << c.stored);
    Values values = bundle::kDefaults;
    values[c.id] = c.stored;
    ASSERT_EQ(r.load(bundle::Encode({0, 0, 0.f, values, 0})), kResultOk);
    Values expected = bundle::kDefaults;
    expected[c.id] = c.loaded;
    ExpectSameValues(InForce(r).values, expected);
    ExpectHostShows(r, expected);
  }
}

TEST(BundleState, TheTrailingFlagSetsTheHostBypassParameterClampedToOffOrOn)
{
  const std::pair<int32, double> kFlags[] = {{1, 1.0},  {0, 0.0},       {2, 1.0},
                                             {-1, 0.0}, {INT_MAX, 1.0}, {INT_MIN, 0.0}};
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  for (const auto& [flag, normalized] : kFlags)
  {
    SCOPED_TRACE(testing::Message() << "flag " << flag);
    ASSERT_EQ(r.load(bundle::Encode({0, 0, 0.f, kSaved, flag})), kResultOk);
    EXPECT_EQ(r.controller()->getParamNormalized(rig::kHostBypass), normalized);
  }
}

TEST(BundleState, ALongerStreamIsReadInBlocksAndTheFlagComesFromByte92)
{
  Bytes bytes = bundle::Encode(kWhole);
  bytes.resize(bytes.size() + 200, 0xEE); // read as a flag, these would not be 1
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  auto stream = Script(bytes);
  ASSERT_EQ(Load(r, stream.get()), kResultOk);
  EXPECT_EQ(r.controller()->getParamNormalized(rig::kHostBypass), 1.0);
  EXPECT_EQ(stream->seeks, std::vector<int64>{92});
  // 296 bytes in blocks of 128: three reads, a fourth that finds the end, then the flag.
  ASSERT_EQ(stream->reads.size(), 5u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(stream->reads[i].asked, 128) << "read " << i;
  EXPECT_EQ(stream->reads[4].at, 92);
  EXPECT_EQ(stream->reads[4].asked, 4);
  const State s = InForce(r);
  ExpectSameValues(s.values, kSaved);
  EXPECT_EQ(s.width, 500);
  EXPECT_EQ(s.height, 600);
  EXPECT_EQ(s.scale, 1.25f);
}

// The first `length` bytes of a whole state, loaded into an instance that holds kBefore: what lies
// wholly inside the data loads, the rest keeps its value, the reaction runs for all ten on the
// values in force, and the host sees those values even when the load fails.
TEST(BundleStateCut, EveryLengthFromZeroTo95)
{
  const Bytes whole = bundle::Encode(kWholeFlagOff);
  for (size_t length = 0; length < whole.size(); ++length)
  {
    SCOPED_TRACE(testing::Message() << "length " << length);
    HostRig r;
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load(bundle::Encode(kBeforeState)), kResultOk);
    r.activateAll();
    ASSERT_TRUE(r.start(kSample64, 64));

    auto stream = Script(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    const tresult result = Load(r, stream.get());

    // The ten values whole: the flag is read at 92, and a flag cut short still reads what is
    // there. The values cut short: no seek at all (not to -1) and no flag.
    EXPECT_EQ(result, length > 92 ? kResultOk : kResultFalse);
    EXPECT_EQ(stream->seeks, length >= 92 ? std::vector<int64>{92} : std::vector<int64>{});
    const size_t chunkReads = length > 0 ? 2 : 1;
    EXPECT_EQ(stream->reads.size(), chunkReads + (length >= 92 ? 1 : 0));
    EXPECT_EQ(r.controller()->getParamNormalized(rig::kHostBypass), length > 92 ? 0.0 : 1.0);

    Values inForce{};
    for (size_t i = 0; i < 10; ++i)
      inForce[i] = length >= bundle::ValueOffset(i) + 8 ? kSaved[i] : kBefore[i];
    const State s = InForce(r);
    ExpectSameValues(s.values, inForce);
    // An incomplete record counts its missing fields as 0 and replaces the remembered one.
    EXPECT_EQ(s.width, length >= 4 ? 500 : 0);
    EXPECT_EQ(s.height, length >= 8 ? 600 : 0);
    EXPECT_EQ(s.scale, length >= 12 ? 1.25f : 0.f);
    ExpectHostShows(r, inForce);

    // The members follow the values in force.
    ReferenceTovrel ref;
    ref.setParams(ParamsOf(inForce));
    ExpectBlockLikeReference(r, ref, Material(0, 64), "after the load");
  }
}

// A stream that answers a read with an error status, in various hosts.
struct FailingStream
{
  const char* name;
  const char16_t* host;
  int32 maxPerRead;
  int failingRead;
  int32 bytesOfFailingRead;
  bool everyReadFails;
  size_t valuesLoaded; // of the ten
  tresult result;
  bool flagRead; // the host's bypass takes the flag (off) instead of keeping its value (on)
  std::vector<int64> seeks;
};

void PrintTo(const FailingStream& c, std::ostream* os)
{
  *os << c.name;
}

class BundleStateReadError : public ::testing::TestWithParam<FailingStream>
{
};

TEST_P(BundleStateReadError, EndsTheReadingOrGoesOnInWaveLab)
{
  const FailingStream& c = GetParam();
  HostRig r(c.host);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.load(bundle::Encode(kBeforeState)), kResultOk);
  auto stream = Script(bundle::Encode(kWholeFlagOff));
  stream->maxPerRead = c.maxPerRead;
  stream->failingRead = c.failingRead;
  stream->bytesOfFailingRead = c.bytesOfFailingRead;
  stream->everyReadFails = c.everyReadFails;

  EXPECT_EQ(Load(r, stream.get()), c.result);
  EXPECT_EQ(stream->seeks, c.seeks);
  Values inForce = kBefore;
  for (size_t i = 0; i < c.valuesLoaded; ++i)
    inForce[i] = kSaved[i];
  ExpectSameValues(InForce(r).values, inForce);
  ExpectHostShows(r, inForce); // also when the load failed
  EXPECT_EQ(r.controller()->getParamNormalized(rig::kHostBypass), c.flagRead ? 0.0 : 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BundleStateReadError,
    ::testing::Values(
        // Blocks of 40 bytes, the second with an error: 40 bytes hold the record and 3 values.
        FailingStream{
            "SecondBlockFails", u"Tovrel Harness", 40, 2, 40, false, 3, kResultFalse, false, {}},
        // Tested before "wavelab", so not identified as WaveLab.
        FailingStream{"SecondBlockFailsInWaveLabElements",
                      u"WaveLab Elements 12",
                      40,
                      2,
                      40,
                      false,
                      3,
                      kResultFalse,
                      false,
                      {}},
        // WaveLab: the block that came with the error is kept and the reading goes on.
        FailingStream{"SecondBlockFailsInWaveLab",
                      u"WaveLab 11",
                      40,
                      2,
                      40,
                      false,
                      10,
                      kResultOk,
                      true,
                      {92}},
        FailingStream{"SecondBlockFailsInWaveLabPro",
                      u"WAVELAB Pro 12",
                      40,
                      2,
                      40,
                      false,
                      10,
                      kResultOk,
                      true,
                      {92}},
        // In WaveLab too an error without bytes ends the reading.
        FailingStream{"EmptyFailingBlockInWaveLab",
                      u"WaveLab 11",
                      40,
                      2,
                      0,
                      false,
                      3,
                      kResultFalse,
                      false,
                      {}},
        // Every read with an error, the flag's included: the values load, the flag does not.
        FailingStream{"EveryReadFailsInWaveLab",
                      u"WaveLab 11",
                      30,
                      0,
                      0,
                      true,
                      10,
                      kResultFalse,
                      false,
                      {92}},
        FailingStream{
            "EveryReadFails", u"Tovrel Harness", 30, 0, 0, true, 0, kResultFalse, false, {}},
        // The chunk whole (a read of 96, one that finds the end), then the flag's read fails.
        FailingStream{
            "FlagReadFails", u"Tovrel Harness", 0, 3, 4, false, 10, kResultFalse, false, {92}}),
    [](const auto& info) { return std::string(info.param.name); });

// A save into a stream that cannot take it all, or errs: the host must not keep a cut state as a
// saved one. The state goes in one write of 92 bytes, the flag in one of 4, and after a failed
// state write the flag is not written.
struct SavingStream
{
  const char* name;
  int64 capacity;
  tresult shortWriteStatus;
  int failingWrite;
  bool reportsWritten;
  tresult result;
  std::vector<int32> taken; // per write
};

void PrintTo(const SavingStream& c, std::ostream* os)
{
  *os << c.name;
}

class BundleStateWrite : public ::testing::TestWithParam<SavingStream>
{
};

TEST_P(BundleStateWrite, AnswersSuccessOnlyWhenEveryByteWasTaken)
{
  const SavingStream& c = GetParam();
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.load(bundle::Encode(kWhole)), kResultOk);
  const Bytes expected = r.save();
  ASSERT_EQ(expected.size(), bundle::kStateSize);

  auto stream = Script({});
  stream->capacity = c.capacity;
  stream->shortWriteStatus = c.shortWriteStatus;
  stream->failingWrite = c.failingWrite;
  stream->reportsWritten = c.reportsWritten;
  EXPECT_EQ(r.component()->getState(stream.get()), c.result);

  std::vector<int32> taken;
  for (const ScriptedStream::Read& w : stream->writes)
    taken.push_back(w.delivered);
  EXPECT_EQ(taken, c.taken);
  ASSERT_FALSE(stream->writes.empty());
  EXPECT_EQ(stream->writes[0].asked, 92);
  if (stream->writes.size() > 1)
  {
    EXPECT_EQ(stream->writes[1].asked, 4);
  }
  // What the stream holds is the start of the state either way.
  const Bytes& held = stream->content();
  ASSERT_LE(held.size(), expected.size());
  EXPECT_TRUE(std::equal(held.begin(), held.end(), expected.begin()));
  if (c.result == kResultOk)
  {
    EXPECT_EQ(held, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BundleStateWrite,
    ::testing::Values(
        SavingStream{"TakesEverything", -1, kResultOk, 0, true, kResultOk, {92, 4}},
        // Full: the write answers success but takes fewer bytes.
        SavingStream{"HoldsNothing", 0, kResultOk, 0, true, kResultFalse, {0}},
        SavingStream{"Holds40Bytes", 40, kResultOk, 0, true, kResultFalse, {40}},
        SavingStream{"Holds40BytesAndSaysSo", 40, kResultFalse, 0, true, kResultFalse, {40}},
        SavingStream{"HoldsTheStateButNotTheFlag", 92, kResultOk, 0, true, kResultFalse, {92, 0}},
        SavingStream{"Holds95Bytes", 95, kResultOk, 0, true, kResultFalse, {92, 3}},
        // An error status fails the save even when the bytes went in.
        SavingStream{"StateWriteErrs", -1, kResultOk, 1, true, kResultFalse, {92}},
        SavingStream{"FlagWriteErrs", -1, kResultOk, 2, true, kResultFalse, {92, 4}},
        // A stream that tells no count but no error either is taken at its word.
        SavingStream{"ReportsNoCount", -1, kResultOk, 0, false, kResultOk, {92, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// After a load the reactions have run for all ten: the audio follows the loaded settings at once,
// whatever the instance processed before.
struct LoadedSettings
{
  const char* name;
  Values stored;
  Values loaded; // after rounding and clamping
};

void PrintTo(const LoadedSettings& c, std::ostream* os)
{
  *os << c.name;
}

class BundleStateReactions : public ::testing::TestWithParam<LoadedSettings>
{
};

TEST_P(BundleStateReactions, TheAudioFollowsTheLoadedSettings)
{
  const LoadedSettings& c = GetParam();
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  r.activateAll(); // the sidechain too, for the settings that listen to it
  ASSERT_TRUE(r.start());
  ReferenceTovrel ref;
  // Other settings first, so that every member has to change.
  const State other = {0, 0, 0.f, {-25.0, 150.0, 400.0, 15.0, 30.0, -10.0, 0.0, 1.0, 1.0, 0.0}, 0};
  ASSERT_EQ(r.load(bundle::Encode(other)), kResultOk);
  ref.setParams(ParamsOf(other.values));
  ExpectBlockLikeReference(r, ref, Material(0, 300), "before the load");

  ASSERT_EQ(r.load(bundle::Encode({0, 0, 0.f, c.stored, 0})), kResultOk);
  ref.setParams(ParamsOf(c.loaded));
  ExpectBlockLikeReference(r, ref, Material(300, 512), "first block after the load");
  ExpectBlockLikeReference(r, ref, Material(812, 77), "second block after the load");
  EXPECT_EQ(static_cast<int>(r.audio()->getLatencySamples()), ref.latency());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BundleStateReactions,
    ::testing::Values(LoadedSettings{"Defaults", bundle::kDefaults, bundle::kDefaults},
                      LoadedSettings{"Working",
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 1.0, 0.0},
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 1.0, 0.0}},
                      LoadedSettings{"OversampledFromAHalf",
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 1.0, 0.5},
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 1.0, 1.0}},
                      LoadedSettings{"SidechainKey",
                                     {-30.0, 1.0, 60.0, 12.0, 100.0, 0.0, 0.0, 1.0, 1.0, 0.0},
                                     {-30.0, 1.0, 60.0, 12.0, 100.0, 0.0, 0.0, 1.0, 1.0, 0.0}},
                      // "Bypass" stored as 0.4 loads as 0: plain copies.
                      LoadedSettings{"BypassFromPointFour",
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 0.4, 1.0},
                                     {-20.0, 5.0, 150.0, 6.0, 80.0, 3.0, 0.0, 0.0, 0.0, 1.0}},
                      // Out of range: clamped before the reaction sees them.
                      LoadedSettings{"Clamped",
                                     {40.0, 500.0, 1.0, 50.0, 150.0, -99.0, 0.0, 0.0, 1.0, 0.0},
                                     {10.0, 200.0, 25.0, 20.0, 100.0, -20.0, 0.0, 0.0, 1.0, 0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// "Mix" 0 loaded: each output sample is 1.001 x the input sample + d, with d = +1e-15 for the
// instance's first processed sample, alternating after that.
TEST(BundleStateReactions, MixZeroLoadedGivesTheDrySignalTimesOnePointZeroZeroOne)
{
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  r.activateAll();
  ASSERT_TRUE(r.start());
  Values values = bundle::kDefaults;
  values[4] = 0.0;
  ASSERT_EQ(r.load(bundle::Encode({0, 0, 0.f, values, 0})), kResultOk);
  Block b = Material(0, 301);
  ASSERT_EQ(r.run(b), kResultOk);
  for (int c = 0; c < 2; ++c)
  {
    std::vector<double> expected(b.in[c].size());
    double d = 1e-15;
    for (size_t i = 0; i < expected.size(); ++i, d = -d)
      expected[i] = 1.001 * b.in[c][i] + d;
    EXPECT_EQ(FirstDifference(b.out[c], expected), -1) << Describe(b.out[c], expected);
  }
}

// A value the host writes through the controller sets the parameter without its reaction; a load
// that reads nothing still runs every reaction, so the value takes effect then.
TEST(BundleStateReactions, AnEmptyFailedLoadStillRunsTheReactionsOnTheValuesInForce)
{
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  r.activateAll();
  ASSERT_TRUE(r.start());
  ASSERT_EQ(r.controller()->setParamNormalized(rig::kMix, 0.0), kResultOk);
  ReferenceTovrel ref; // "Mix" still 100 % in the members
  ExpectBlockLikeReference(r, ref, Material(0, 200), "before the load");

  ASSERT_EQ(r.load(Bytes()), kResultFalse);
  const State s = InForce(r);
  EXPECT_EQ(s.values[4], 0.0);
  EXPECT_EQ(s.width, 0);
  ref.setParam(4, 0.0);
  ExpectBlockLikeReference(r, ref, Material(200, 200), "after the load");
}

} // namespace
