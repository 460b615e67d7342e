/*
 * Drives the plug-in's bus negotiation as a host would: initialize it, propose speaker
 * arrangements, then read back the buses it reports. A proposal is accepted when its channel
 * counts match one of the supported layouts, and a refused one must leave the previous buses
 * standing. Hosts recognised by name as Ardour or Mixbus are the exception, where every proposal
 * is accepted and none changes anything. The identity of the host is therefore part of what is
 * tested, including when it is settled and how long it lasts.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
constexpr SpeakerArrangement kSurroundPair = (1ull << 4) | (1ull << 5); // Ls, Rs
// The six lowest speaker bits, hence six channels, more than any supported bus has.
constexpr SpeakerArrangement k51 = 0x3F;

// One bus as the host should see it. The channel count is not stored, because it follows from the
// number of speaker bits in the arrangement.
struct ExpectedBus
{
  const char* name;
  SpeakerArrangement arrangement;
  BusType type;
  // 1 is BusInfo::kDefaultActive, set on main buses and clear on the auxiliary input.
  uint32 flags;
};

// Checks the count, the description and the arrangement of every bus in one direction. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void ExpectBuses(TestPlug& plug, BusDirection dir, const std::vector<ExpectedBus>& expected)
{
  // Has to hold before the loop, which would otherwise ask for buses that do not exist.
  ASSERT_EQ(plug.getBusCount(kAudio, dir), int32(expected.size()));
  for (size_t b = 0; b < expected.size(); ++b)
  {
    SCOPED_TRACE(expected[b].name);
    BusInfo info{};
    ASSERT_EQ(plug.getBusInfo(kAudio, dir, int32(b), info), kResultOk);
    EXPECT_EQ(Ascii(info.name), expected[b].name);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, dir);
    EXPECT_EQ(info.channelCount, SpeakerArr::getChannelCount(expected[b].arrangement));
    EXPECT_EQ(info.busType, expected[b].type);
    EXPECT_EQ(info.flags, expected[b].flags);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(plug.getBusArrangement(dir, int32(b), arr), kResultOk);
    EXPECT_EQ(arr, expected[b].arrangement);
  }
}

// The buses right after initialize, which match the "2.2-2" layout. They are defined ahead of
// kProposals, whose entries copy them during static initialisation.
const std::vector<ExpectedBus> kInitialInputs = {{"Main", kStereo, kMain, 1},
                                                 {"Aux", kStereo, kAux, 0}};
const std::vector<ExpectedBus> kStereoOutput = {{"Output", kStereo, kMain, 1}};

class BusLayoutTest : public ::testing::Test
{
protected:
  // The name decides which host the plug-in believes it runs in, and the default matches no known
  // host.
  void Init(const char16_t* hostName = u"Test Host")
  {
    host = IPtr<HostContext>::adopt(new HostContext(hostName));
    ASSERT_EQ(plug->initialize(host->AsUnknown()), kResultOk);
  }
  // Also runs after tests that have already called terminate, so a second call must do no harm.
  void TearDown() override { plug->terminate(); }

  // Takes the vectors by value because setBusArrangements wants pointers to non-const data.
  tresult Propose(std::vector<SpeakerArrangement> ins, std::vector<SpeakerArrangement> outs)
  {
    return plug->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size()));
  }

  // Declared before plug so that it is destroyed after it: the context outlives the plug-in that
  // was given it.
  IPtr<HostContext> host;
  PlugPtr plug = MakePlug();
};

TEST_F(BusLayoutTest, NoBusesBeforeInitializeThenTheInitialSet)
{
  EXPECT_EQ(plug->getBusCount(kAudio, kInput), 0);
  // kHostUninit means that no host name has been looked at yet. After Init it becomes
  // kHostUnknown, a name that was read but not recognised.
  EXPECT_EQ(plug->GetHost(), iplug::kHostUninit);
  Init();
  ExpectBuses(*plug, kInput, kInitialInputs);
  ExpectBuses(*plug, kOutput, kStereoOutput);
  // The default-active flag is only advice to the host, so no bus is active until the host
  // activates it.
  EXPECT_FALSE(plug->getAudioInput(0)->isActive());
  EXPECT_FALSE(plug->getAudioInput(1)->isActive());
  EXPECT_FALSE(plug->getAudioOutput(0)->isActive());
  EXPECT_EQ(plug->GetHost(), iplug::kHostUnknown);
}

// One call of setBusArrangements with its expected outcome. The two bus lists stay empty for
// refused proposals, where the starting layout is expected instead.
struct Proposal
{
  const char* what;
  std::vector<SpeakerArrangement> ins;
  std::vector<SpeakerArrangement> outs;
  bool accepted;
  std::vector<ExpectedBus> inputs; // after an accepted proposal
  std::vector<ExpectedBus> outputs;
};

// Bus names depend on how many inputs there are: a single one is called "Input", two are called
// "Main" and "Aux". "1-2" and "2-1" are refused although mono and stereo both occur elsewhere,
// because only whole combinations count.
const std::vector<Proposal> kProposals = {
    {"2-2", {kStereo}, {kStereo}, true, {{"Input", kStereo, kMain, 1}}, kStereoOutput},
    {"1-1", {kMono}, {kMono}, true, {{"Input", kMono, kMain, 1}}, {{"Output", kMono, kMain, 1}}},
    {"2.2-2", {kStereo, kStereo}, {kStereo}, true, kInitialInputs, kStereoOutput},
    {"1.1-1",
     {kMono, kMono},
     {kMono},
     true,
     {{"Main", kMono, kMain, 1}, {"Aux", kMono, kAux, 0}},
     {{"Output", kMono, kMain, 1}}},
    {"1.2-1",
     {kMono, kStereo},
     {kMono},
     true,
     {{"Main", kMono, kMain, 1}, {"Aux", kStereo, kAux, 0}},
     {{"Output", kMono, kMain, 1}}},
    {"2.1-1",
     {kStereo, kMono},
     {kMono},
     true,
     {{"Main", kStereo, kMain, 1}, {"Aux", kMono, kAux, 0}},
     {{"Output", kMono, kMain, 1}}},
    {"1.2-2",
     {kMono, kStereo},
     {kStereo},
     true,
     {{"Main", kMono, kMain, 1}, {"Aux", kStereo, kAux, 0}},
     kStereoOutput},
    {"2.1-2",
     {kStereo, kMono},
     {kStereo},
     true,
     {{"Main", kStereo, kMain, 1}, {"Aux", kMono, kAux, 0}},
     kStereoOutput},
    // Two speaker bits are two channels, whichever speakers: the bus is created left-right.
    {"surround pair as stereo",
     {kSurroundPair},
     {kStereo},
     true,
     {{"Input", kStereo, kMain, 1}},
     kStereoOutput},
    {"1-2", {kMono}, {kStereo}, false, {}, {}},
    {"2-1", {kStereo}, {kMono}, false, {}, {}},
    {"three input buses", {kStereo, kStereo, kStereo}, {kStereo}, false, {}, {}},
    {"two output buses", {kStereo}, {kStereo, kStereo}, false, {}, {}},
    {"no input bus", {}, {kStereo}, false, {}, {}},
    {"no output bus", {kStereo}, {}, false, {}, {}},
    {"six channels", {k51}, {kStereo}, false, {}, {}},
    {"empty arrangement", {0}, {kStereo}, false, {}, {}},
};

TEST_F(BusLayoutTest, ProposalsAreAcceptedOrRefusedAsTheListSays)
{
  Init();
  for (const Proposal& p : kProposals)
  {
    SCOPED_TRACE(p.what);
    // Start each case from a known other layout.
    ASSERT_EQ(Propose({kMono, kMono}, {kMono}), kResultOk);
    EXPECT_EQ(Propose(p.ins, p.outs), p.accepted ? kResultOk : kResultFalse);
    if (p.accepted)
    {
      ExpectBuses(*plug, kInput, p.inputs);
      ExpectBuses(*plug, kOutput, p.outputs);
    }
    else
    {
      // A refusal must not leave a half-applied layout, so the mono buses set at the top of the
      // loop have to be intact.
      ExpectBuses(*plug, kInput, {{"Main", kMono, kMain, 1}, {"Aux", kMono, kAux, 0}});
      ExpectBuses(*plug, kOutput, {{"Output", kMono, kMain, 1}});
    }
    // Every proposal leaves every slot unconnected until the next block.
    EXPECT_EQ(plug->NChannelsConnected(iplug::kInput), 0);
    EXPECT_EQ(plug->NChannelsConnected(iplug::kOutput), 0);
  }
}

TEST_F(BusLayoutTest, NullArraysAreRefused)
{
  Init();
  // The counts claim one bus each way while the arrays are null, so the pointers must be checked
  // before they are read.
  EXPECT_EQ(plug->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
  ExpectBuses(*plug, kInput, kInitialInputs);
}

TEST_F(BusLayoutTest, ArdourAndMixbusAcceptEverythingAndKeepTheBuses)
{
  for (const char16_t* name : {u"Ardour", u"ARDOUR 8.4", u"Mixbus Pro", u"harrison mixbus"})
  {
    SCOPED_TRACE(Ascii(name));
    // A fresh instance for each name, because an instance keeps the first host it identified.
    plug = MakePlug();
    Init(name);
    // The keyword is found in any letter case and anywhere in the name, as "harrison mixbus"
    // shows.
    EXPECT_TRUE(plug->GetHost() == iplug::kHostArdour || plug->GetHost() == iplug::kHostMixbus);
    HostBuffers buffers({2, 2}, {2}, 16);
    StartProcessing(*plug, kSample64, 48000.0, 16);
    // Slots become connected only when a block is processed. Two stereo inputs give 4, which makes
    // a later reset to 0 visible.
    plug->process(buffers.Data(kSample64, 16));
    ASSERT_EQ(plug->NChannelsConnected(iplug::kInput), 4);

    // Neither proposal matches a supported layout, so kResultOk here can only come from the host
    // exception.
    EXPECT_EQ(Propose({k51, k51, k51}, {k51, kMono}), kResultOk);
    EXPECT_EQ(Propose({kMono}, {kStereo}), kResultOk);
    ExpectBuses(*plug, kInput, kInitialInputs);
    ExpectBuses(*plug, kOutput, kStereoOutput);
    // The slots are untouched as well.
    EXPECT_EQ(plug->NChannelsConnected(iplug::kInput), 4);
    EXPECT_EQ(plug->NChannelsConnected(iplug::kOutput), 2);
    plug->setProcessing(false);
    plug->terminate();
  }
}

// "Mixbus Live" contains two keywords. Live is matched first, so the exception does not apply and
// proposals are judged normally: three inputs are refused and mono to mono replaces the buses.
TEST_F(BusLayoutTest, AnEarlierKeywordWinsOverMixbus)
{
  Init(u"Mixbus Live");
  EXPECT_EQ(plug->GetHost(), iplug::kHostAbletonLive);
  EXPECT_EQ(Propose({kStereo, kStereo, kStereo}, {kStereo}), kResultFalse);
  EXPECT_EQ(Propose({kMono}, {kMono}), kResultOk);
  ExpectBuses(*plug, kInput, {{"Input", kMono, kMain, 1}});
}

TEST_F(BusLayoutTest, HostIsIdentifiedOnceAndKeptAcrossTerminate)
{
  Init(u"REAPER");
  EXPECT_EQ(plug->GetHost(), iplug::kHostReaper);
  // Terminate removes the buses but not the host identity, so the second initialize under the name
  // "Ardour" still reports REAPER and builds the initial buses again.
  plug->terminate();
  ExpectBuses(*plug, kInput, {});
  host = IPtr<HostContext>::adopt(new HostContext(u"Ardour"));
  ASSERT_EQ(plug->initialize(host->AsUnknown()), kResultOk);
  EXPECT_EQ(plug->GetHost(), iplug::kHostReaper);
  ExpectBuses(*plug, kInput, kInitialInputs);
}

TEST_F(BusLayoutTest, NoHostApplicationLeavesTheHostUnidentified)
{
  // Initialising without a context succeeds. The host stays kHostUninit, not kHostUnknown, as
  // there was no name to compare.
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  EXPECT_EQ(plug->GetHost(), iplug::kHostUninit);
  ExpectBuses(*plug, kInput, kInitialInputs);
}

TEST(BusTypes, ArrangementFollowsTheChannelCount)
{
  iplug::IOConfig config;
  for (int n : {1, 2, 3, 6})
    config.AddBusInfo(iplug::kInput, n);
  using iplug::IPlugVST3ProcessorBase;
  // One channel gives the dedicated mono speaker bit, 1 << 19. Larger counts fill the lowest bits,
  // so 2 gives 3, 3 gives 7 and 6 gives 0x3F.
  EXPECT_EQ(IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 0, &config),
            0x80000u);
  EXPECT_EQ(IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 1, &config),
            3u);
  EXPECT_EQ(IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 2, &config),
            7u);
  EXPECT_EQ(IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 3, &config),
            0x3Fu);
  // Only buses 0 to 3 were added, so index 4 is past the end and yields the empty arrangement.
  EXPECT_EQ(IPlugVST3ProcessorBase::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 4, &config),
            0u);
}

} // namespace
