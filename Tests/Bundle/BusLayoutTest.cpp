// The bundle's bus-layout negotiation as a host meets it: every proposal accepted or refused by
// the channel layout list, the buses read back through the component after each, their active
// state seen through the audio, and the hosts whose names exempt them from the list.

#include "BlockCheck.h"
#include "HostRig.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using audiocheck::Block;
using bundle::ExpectBlockLikeReference;
using bundle::Heard;
using bundle::HostRig;
using bundle::Material;
using reference::ReferenceTovrel;

namespace
{

constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
constexpr SpeakerArrangement kSurroundPair = (1ull << 4) | (1ull << 5); // Ls, Rs
constexpr SpeakerArrangement k51 = 0x3F;

struct Bus
{
  const char* name;
  SpeakerArrangement arrangement;
  BusType type;
  uint32 flags;
};

using Buses = std::vector<Bus>;

const Buses kInitialInputs = {{"Main", kStereo, kMain, BusInfo::kDefaultActive},
                              {"Aux", kStereo, kAux, 0}};
const Buses kStereoOutput = {{"Output", kStereo, kMain, BusInfo::kDefaultActive}};
const Buses kMonoOutput = {{"Output", kMono, kMain, BusInfo::kDefaultActive}};

std::string Ascii(const String128 text)
{
  std::string s;
  for (size_t i = 0; i < 128 && text[i]; ++i)
    s += static_cast<char>(text[i]);
  return s;
}

// The component's audio buses of one direction, as getBusInfo and getBusArrangement give them.
void ExpectBuses(HostRig& r, BusDirection dir, const Buses& expected)
{
  ASSERT_EQ(r.component()->getBusCount(kAudio, dir), static_cast<int32>(expected.size()))
      << (dir == kInput ? "input" : "output") << " buses";
  EXPECT_EQ(r.component()->getBusCount(kEvent, dir), 0);
  for (size_t b = 0; b < expected.size(); ++b)
  {
    SCOPED_TRACE(expected[b].name);
    BusInfo info{};
    ASSERT_EQ(r.component()->getBusInfo(kAudio, dir, static_cast<int32>(b), info), kResultOk);
    EXPECT_EQ(Ascii(info.name), expected[b].name);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, dir);
    EXPECT_EQ(info.channelCount, SpeakerArr::getChannelCount(expected[b].arrangement));
    EXPECT_EQ(info.busType, expected[b].type);
    EXPECT_EQ(info.flags, expected[b].flags);
    SpeakerArrangement arrangement = ~SpeakerArrangement{0};
    ASSERT_EQ(r.audio()->getBusArrangement(dir, static_cast<int32>(b), arrangement), kResultOk);
    EXPECT_EQ(arrangement, expected[b].arrangement);
  }
  BusInfo beyond{};
  EXPECT_NE(r.component()->getBusInfo(kAudio, dir, static_cast<int32>(expected.size()), beyond),
            kResultOk);
}

int32 Channels(const Bus& bus)
{
  return SpeakerArr::getChannelCount(bus.arrangement);
}

// "External Sidechain" on and settings that compress audibly, so that what the detector reads
// shows in the output.
void ListenToTheSidechain(HostRig& r, ReferenceTovrel& ref)
{
  const std::pair<ParamID, double> kChanges[] = {{rig::kThreshold, 0.4}, {rig::kAttack, 0.1},
                                                 {rig::kRelease, 0.3},   {rig::kRatio, 0.6},
                                                 {rig::kMix, 0.9},       {rig::kSidechain, 1.0}};
  for (const auto& [id, normalized] : kChanges)
    ref.setParam(static_cast<int>(id), r.change(id, normalized));
}

TEST(BundleBuses, StartWithMainAuxAndOutputAllInactive)
{
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ExpectBuses(r, kInput, kInitialInputs);
  ExpectBuses(r, kOutput, kStereoOutput);

  // Inactive output: the host's output buffers are not written.
  ASSERT_TRUE(r.start());
  ReferenceTovrel ref;
  ListenToTheSidechain(r, ref);
  r.fillOutputs(7.0);
  Block b = Material(0, 256);
  ASSERT_EQ(r.run(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(b.out[c], std::vector<double>(256, 7.0)) << "output " << c;
  Block silent = Heard(Material(0, 256), {true, true, false, false});
  audiocheck::RunReference(ref, silent, r.sampleRate);

  // Output on, sidechain still off: the detector reads zeros although the host's sidechain
  // buffers carry a key; the main input is read whether or not its bus is on.
  r.activate(kOutput, 0, true);
  ExpectBlockLikeReference(r, ref, Material(256, 512),
                           Heard(Material(256, 512), {true, true, false, false}), 2,
                           "sidechain off");
}

struct Proposal
{
  const char* name;
  std::vector<SpeakerArrangement> ins;
  std::vector<SpeakerArrangement> outs;
  bool accepted;
  Buses inputs; // after an accepted proposal
  Buses outputs;
};

void PrintTo(const Proposal& p, std::ostream* os)
{
  *os << p.name;
}

// The layout each case starts from, all of its buses on: stereo main, mono sidechain, stereo out.
const Buses kBaseInputs = {{"Main", kStereo, kMain, BusInfo::kDefaultActive},
                           {"Aux", kMono, kAux, 0}};

class BundleProposals : public ::testing::TestWithParam<Proposal>
{
};

// An accepted proposal builds new buses, all inactive until the host switches them on; a refused
// one leaves the buses, their active state included, and the next block takes the host's
// buffers as before.
TEST_P(BundleProposals, AreAcceptedOrRefusedAsTheListSays)
{
  const Proposal& p = GetParam();
  HostRig r;
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.propose({kStereo, kMono}, {kStereo}), kResultOk);
  r.activateAll();

  EXPECT_EQ(r.propose(p.ins, p.outs), p.accepted ? kResultOk : kResultFalse);
  const Buses& inputs = p.accepted ? p.inputs : kBaseInputs;
  const Buses& outputs = p.accepted ? p.outputs : kStereoOutput;
  ExpectBuses(r, kInput, inputs);
  ExpectBuses(r, kOutput, outputs);

  ASSERT_TRUE(r.start());
  ReferenceTovrel ref;
  ListenToTheSidechain(r, ref);
  const bool mainStereo = Channels(inputs[0]) == 2;
  const bool hasSidechain = inputs.size() == 2;
  const bool sidechainStereo = hasSidechain && Channels(inputs[1]) == 2;
  const int outChannels = Channels(outputs[0]);

  r.fillOutputs(7.0);
  if (p.accepted)
  {
    // Nothing on: the output goes nowhere, the sidechain is not heard, the main input is.
    Block b = Material(0, 400);
    ASSERT_EQ(r.run(b), kResultOk);
    for (int c = 0; c < outChannels; ++c)
      EXPECT_EQ(b.out[c], std::vector<double>(400, 7.0)) << "output " << c;
    Block heard = Heard(Material(0, 400), {true, mainStereo, false, false});
    audiocheck::RunReference(ref, heard, r.sampleRate);
    r.activateAll();
  }
  else
  {
    ExpectBlockLikeReference(r, ref, Material(0, 400),
                             Heard(Material(0, 400), {true, true, true, false}), outChannels,
                             "still the layout from before");
  }
  ExpectBlockLikeReference(
      r, ref, Material(400, 512),
      Heard(Material(400, 512), {true, mainStereo, hasSidechain, sidechainStereo}), outChannels,
      "every bus on");
}

const Buses kMonoInput = {{"Input", kMono, kMain, BusInfo::kDefaultActive}};
const Buses kStereoInput = {{"Input", kStereo, kMain, BusInfo::kDefaultActive}};

Buses MainAndAux(SpeakerArrangement main, SpeakerArrangement aux)
{
  return {{"Main", main, kMain, BusInfo::kDefaultActive}, {"Aux", aux, kAux, 0}};
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BundleProposals,
    ::testing::Values(
        Proposal{"MonoToMono", {kMono}, {kMono}, true, kMonoInput, kMonoOutput},
        Proposal{"MonoAndMonoToMono",
                 {kMono, kMono},
                 {kMono},
                 true,
                 MainAndAux(kMono, kMono),
                 kMonoOutput},
        Proposal{"MonoAndStereoToMono",
                 {kMono, kStereo},
                 {kMono},
                 true,
                 MainAndAux(kMono, kStereo),
                 kMonoOutput},
        Proposal{"MonoAndStereoToStereo",
                 {kMono, kStereo},
                 {kStereo},
                 true,
                 MainAndAux(kMono, kStereo),
                 kStereoOutput},
        Proposal{"StereoAndMonoToMono",
                 {kStereo, kMono},
                 {kMono},
                 true,
                 MainAndAux(kStereo, kMono),
                 kMonoOutput},
        Proposal{"StereoAndMonoToStereo",
                 {kStereo, kMono},
                 {kStereo},
                 true,
                 MainAndAux(kStereo, kMono),
                 kStereoOutput},
        Proposal{"StereoToStereo", {kStereo}, {kStereo}, true, kStereoInput, kStereoOutput},
        Proposal{"StereoAndStereoToStereo",
                 {kStereo, kStereo},
                 {kStereo},
                 true,
                 kInitialInputs,
                 kStereoOutput},
        // Two speaker bits are two channels whichever speakers they are: created left-right.
        Proposal{
            "SurroundPairAsStereo", {kSurroundPair}, {kStereo}, true, kStereoInput, kStereoOutput},
        Proposal{"SurroundPairSidechainAsStereo",
                 {kStereo, kSurroundPair},
                 {kSurroundPair},
                 true,
                 kInitialInputs,
                 kStereoOutput},
        Proposal{"MonoToStereo", {kMono}, {kStereo}, false, {}, {}},
        Proposal{"StereoToMono", {kStereo}, {kMono}, false, {}, {}},
        Proposal{"MonoAndMonoToStereo", {kMono, kMono}, {kStereo}, false, {}, {}},
        Proposal{"ThreeInputBuses", {kStereo, kStereo, kStereo}, {kStereo}, false, {}, {}},
        Proposal{"TwoOutputBuses", {kStereo}, {kStereo, kStereo}, false, {}, {}},
        Proposal{"NoInputBus", {}, {kStereo}, false, {}, {}},
        Proposal{"StereoInNoOutputBus", {kStereo}, {}, false, {}, {}},
        Proposal{"NoBusAtAll", {}, {}, false, {}, {}},
        Proposal{"SixChannelInput", {k51}, {kStereo}, false, {}, {}},
        Proposal{"SixChannelSidechain", {kStereo, k51}, {kStereo}, false, {}, {}},
        Proposal{"EmptyArrangement", {SpeakerArr::kEmpty}, {kStereo}, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hosts named Ardour or Mixbus (in any case, with no earlier keyword in the name) get every
// proposal answered with success, and the buses stay as they are, active state included. A name
// with an earlier keyword, such as "Live", takes the general path.
struct NamedHost
{
  const char* name;
  const char16_t* host;
  bool keepsItsBuses;
};

void PrintTo(const NamedHost& h, std::ostream* os)
{
  *os << h.name;
}

class BundleHostNames : public ::testing::TestWithParam<NamedHost>
{
};

TEST_P(BundleHostNames, DecideWhetherProposalsAreLookedAt)
{
  const NamedHost& h = GetParam();
  HostRig r(h.host);
  ASSERT_TRUE(r.ok) << r.error;
  r.activateAll();
  const tresult expectedHuge = h.keepsItsBuses ? kResultOk : kResultFalse;
  EXPECT_EQ(r.propose({k51, k51, k51}, {k51, kMono}), expectedHuge);
  EXPECT_EQ(r.propose({kMono}, {kStereo}), expectedHuge);
  EXPECT_EQ(r.propose({kMono}, {kMono}), kResultOk);

  ReferenceTovrel ref;
  if (h.keepsItsBuses)
  {
    ExpectBuses(r, kInput, kInitialInputs);
    ExpectBuses(r, kOutput, kStereoOutput);
    // Still on, as the host left them: the key is heard on the first block.
    ASSERT_TRUE(r.start());
    ListenToTheSidechain(r, ref);
    ExpectBlockLikeReference(r, ref, Material(0, 512), "the initial buses");
  }
  else
  {
    ExpectBuses(r, kInput, kMonoInput);
    ExpectBuses(r, kOutput, kMonoOutput);
    r.activateAll();
    ASSERT_TRUE(r.start());
    ListenToTheSidechain(r, ref);
    ExpectBlockLikeReference(r, ref, Material(0, 512),
                             Heard(Material(0, 512), {true, false, false, false}), 1,
                             "mono in, mono out");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, BundleHostNames,
    ::testing::Values(NamedHost{"Ardour", u"Ardour", true},
                      NamedHost{"ArdourUpperCase", u"ARDOUR 8.4", true},
                      NamedHost{"Mixbus", u"Harrison MixBus 10", true},
                      NamedHost{"MixbusLive", u"Mixbus Live", false},
                      NamedHost{"Unknown", u"Tovrel Harness", false},
                      // "ardour" after an earlier keyword: identified by that one.
                      NamedHost{"ReaperArdour", u"Reaper Ardour Bridge", false}),
    [](const auto& info) { return std::string(info.param.name); });

// In Ardour the main bus may deliver more than two channels: its third and fourth reach the
// detector's sidechain pointers while the sidechain bus is off, the sidechain's own channels
// while it is on; channels beyond the fourth reach nothing.
TEST(BundleArdour, AMainBusOfSixChannelsFillsTheSidechainPointersUntilTheSidechainIsOn)
{
  HostRig r(u"Ardour");
  ASSERT_TRUE(r.ok) << r.error;
  r.activate(kInput, 0, true);
  r.activate(kOutput, 0, true);
  constexpr int kFrames = 512;
  ASSERT_TRUE(r.start(kSample64, kFrames));
  ReferenceTovrel ref;
  ListenToTheSidechain(r, ref);

  // The host's six channels: its own two, two carrying a key, two far too loud to go unnoticed.
  std::vector<double> extra[4];
  double* six[6] = {r.processor->channel64(kInput, 0, 0), r.processor->channel64(kInput, 0, 1)};
  for (int c = 0; c < 4; ++c)
  {
    extra[c].assign(kFrames, 0.0);
    six[2 + c] = extra[c].data();
  }
  AudioBusBuffers& main = r.processor->data().inputs[0];
  const AudioBusBuffers own = main;
  main.numChannels = 6;
  main.channelBuffers64 = six;

  int at = 0;
  for (bool sidechainOn : {false, true, false})
  {
    SCOPED_TRACE(sidechainOn ? "sidechain on" : "sidechain off");
    r.activate(kInput, 1, sidechainOn);
    const Block material = Material(at, kFrames);
    const Block key = Material(at + 5000, kFrames);
    for (int i = 0; i < kFrames; ++i)
    {
      extra[0][static_cast<size_t>(i)] = key.in[2][static_cast<size_t>(i)];
      extra[1][static_cast<size_t>(i)] = key.in[3][static_cast<size_t>(i)];
      extra[2][static_cast<size_t>(i)] = 1e6;
      extra[3][static_cast<size_t>(i)] = -1e6;
    }
    Block heard = material;
    if (!sidechainOn)
    {
      heard.in[2] = extra[0];
      heard.in[3] = extra[1];
    }
    ExpectBlockLikeReference(r, ref, material, heard, 2, "six main channels");
    at += kFrames;
  }
  main = own;
}

} // namespace
