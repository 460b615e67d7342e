/*
 * These tests check how the channels of the host's buses reach the four input and two output slots
 * that the block routine works on. The main input feeds slots 0 and 1 and the sidechain slots 2
 * and 3, with zeros wherever a channel is missing. The test plug-in writes twice its first two
 * inputs to its outputs and records the slot pointers and first samples of its last block, which
 * the tests compare with the host's buffers. Bus arrangements are set before processing starts,
 * and buses are switched on or off afterwards.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Also used as the maximum block size in most tests, so that one process call there is one run of
// the block routine.
constexpr int kFrames = 32;

class SlotFillingTest : public ::testing::Test
{
protected:
  // The host name is fixed at initialization, so a test that needs another host must end this
  // instance and call Init on a new one. ASSERT_EQ requires a void function and on failure leaves
  // Init, not the calling test.
  void Init(const char16_t* hostName = u"Test Host")
  {
    host = IPtr<HostContext>::adopt(new HostContext(hostName));
    ASSERT_EQ(plug->initialize(host->AsUnknown()), kResultOk);
  }
  void SetUp() override { Init(); }
  void TearDown() override
  {
    plug->setProcessing(false);
    plug->terminate();
  }

  IPtr<HostContext> host;
  PlugPtr plug = MakePlug();
};

TEST_F(SlotFillingTest, StereoWithSidechainReachesTheFourInputsAndTwoOutputs)
{
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  HostBuffers buffers({2, 2}, {2}, kFrames);
  buffers.FillInputs();
  plug->process(buffers.Data(kSample64, kFrames));

  const TestPlug::BlockCall& block = plug->LastBlock();
  EXPECT_EQ(block.nFrames, kFrames);
  // Comparing pointers shows that 64-bit blocks work directly in the host's memory, without a
  // copy.
  EXPECT_EQ(block.inputs[0], buffers.In64(0, 0));
  EXPECT_EQ(block.inputs[1], buffers.In64(0, 1));
  EXPECT_EQ(block.inputs[2], buffers.In64(1, 0));
  EXPECT_EQ(block.inputs[3], buffers.In64(1, 1));
  EXPECT_EQ(block.outputs[0], buffers.Out64(0, 0));
  EXPECT_EQ(block.outputs[1], buffers.Out64(0, 1));
  for (int i = 0; i < kFrames; ++i)
  {
    EXPECT_EQ(buffers.Out64(0, 0)[i], 2.0 * buffers.In64(0, 0)[i]);
    EXPECT_EQ(buffers.Out64(0, 1)[i], 2.0 * buffers.In64(0, 1)[i]);
  }
  EXPECT_EQ(plug->NChannelsConnected(iplug::kInput), 4);
  EXPECT_EQ(plug->NChannelsConnected(iplug::kOutput), 2);
}

TEST_F(SlotFillingTest, SidechainOffReadsZerosAndClearsTheScratchBuffersOnce)
{
  StartProcessing(*plug, kSample32, 48000.0, kFrames);
  // With the output bus off, the block routine writes into the output slots' own buffers, which
  // shows when they are cleared.
  plug->activateBus(kAudio, kOutput, 0, false);
  HostBuffers buffers({2, 2}, {2}, kFrames);
  buffers.FillInputs();

  plug->process(buffers.Data(kSample32, kFrames));
  EXPECT_EQ(plug->LastBlock().firstInputs[2], buffers.In32(1, 0)[0]);
  EXPECT_EQ(plug->LastBlock().firstInputs[3], buffers.In32(1, 1)[0]);
  plug->process(buffers.Data(kSample32, kFrames));
  // What the routine leaves in output slot 0 after a block. The recorded first output is taken
  // before the routine writes, so it shows what the previous block left behind.
  const double written = 2.0 * double(buffers.In32(0, 0)[0]);
  EXPECT_EQ(plug->LastBlock().firstOutputs[0], written); // not cleared between blocks

  // A change in the sidechain's state is what triggers the clearing. The next block therefore
  // finds zeros in the output slots, and the block after that finds the doubled input again.
  plug->activateBus(kAudio, kInput, 1, false);
  plug->process(buffers.Data(kSample32, kFrames));
  const TestPlug::BlockCall& off = plug->LastBlock();
  EXPECT_EQ(off.firstInputs[0], buffers.In32(0, 0)[0]);
  // Checks all frames of both sidechain slots, since a stale sample after the first would
  // otherwise go unseen.
  for (int c : {2, 3})
    for (int i = 0; i < kFrames; ++i)
      EXPECT_EQ(off.inputs[size_t(c)][i], 0.0);
  EXPECT_EQ(off.firstOutputs[0], 0.0); // cleared on this block
  EXPECT_EQ(off.firstOutputs[1], 0.0);

  plug->process(buffers.Data(kSample32, kFrames));
  EXPECT_EQ(plug->LastBlock().firstOutputs[0], written); // and only on that one
  EXPECT_EQ(plug->LastBlock().firstInputs[2], 0.0);

  plug->activateBus(kAudio, kInput, 1, true);
  plug->process(buffers.Data(kSample32, kFrames));
  EXPECT_EQ(plug->LastBlock().firstInputs[2], buffers.In32(1, 0)[0]);
}

TEST_F(SlotFillingTest, MonoMainInputLeavesTheRightChannelSilentAndBothOutputsCarryIt)
{
  SpeakerArrangement ins[] = {SpeakerArr::kMono, SpeakerArr::kStereo};
  SpeakerArrangement outs[] = {SpeakerArr::kStereo};
  // Must come before StartProcessing, and the buffers below have to match it: one main channel and
  // two sidechain channels.
  ASSERT_EQ(plug->setBusArrangements(ins, 2, outs, 1), kResultOk);
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  HostBuffers buffers({1, 2}, {2}, kFrames);
  buffers.FillInputs();
  for (int i = 0; i < kFrames; ++i)
    buffers.Out64(0, 1)[i] = 99.0;
  plug->process(buffers.Data(kSample64, kFrames));

  const TestPlug::BlockCall& block = plug->LastBlock();
  EXPECT_EQ(block.inputs[0], buffers.In64(0, 0));
  EXPECT_NE(block.inputs[1], buffers.In64(0, 0));
  // The sidechain keeps slots 2 and 3 although the main bus fills just one slot; channels do not
  // move up to close the gap.
  EXPECT_EQ(block.inputs[2], buffers.In64(1, 0));
  EXPECT_EQ(block.inputs[3], buffers.In64(1, 1));
  for (int i = 0; i < kFrames; ++i)
  {
    EXPECT_EQ(block.inputs[1][i], 0.0);
    EXPECT_EQ(buffers.Out64(0, 0)[i], 2.0 * buffers.In64(0, 0)[i]);
    EXPECT_EQ(buffers.Out64(0, 1)[i], 0.0); // the processed silent channel, not a copy
  }
}

TEST_F(SlotFillingTest, MonoSidechainLeavesTheFourthInputSilent)
{
  SpeakerArrangement ins[] = {SpeakerArr::kStereo, SpeakerArr::kMono};
  SpeakerArrangement outs[] = {SpeakerArr::kStereo};
  ASSERT_EQ(plug->setBusArrangements(ins, 2, outs, 1), kResultOk);
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  HostBuffers buffers({2, 1}, {2}, kFrames);
  buffers.FillInputs();
  plug->process(buffers.Data(kSample64, kFrames));
  const TestPlug::BlockCall& block = plug->LastBlock();
  // A single sidechain channel goes to slot 2, and slot 3 reads zeros instead of a copy of it.
  EXPECT_EQ(block.inputs[2], buffers.In64(1, 0));
  EXPECT_EQ(block.firstInputs[3], 0.0);
}

TEST_F(SlotFillingTest, MonoInMonoOutUsesOneSlotEachWay)
{
  SpeakerArrangement ins[] = {SpeakerArr::kMono};
  SpeakerArrangement outs[] = {SpeakerArr::kMono};
  ASSERT_EQ(plug->setBusArrangements(ins, 1, outs, 1), kResultOk);
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  HostBuffers buffers({1}, {1}, kFrames);
  buffers.FillInputs();
  plug->process(buffers.Data(kSample64, kFrames));
  EXPECT_EQ(plug->NChannelsConnected(iplug::kInput), 1);
  EXPECT_EQ(plug->NChannelsConnected(iplug::kOutput), 1);
  // Slot 1 is not connected, yet it can still be read and holds silence.
  EXPECT_EQ(plug->LastBlock().firstInputs[1], 0.0);
  EXPECT_EQ(buffers.Out64(0, 0)[5], 2.0 * buffers.In64(0, 0)[5]);
}

TEST_F(SlotFillingTest, ThirtyTwoAndSixtyFourBitAgree)
{
  HostBuffers buffers({2, 2}, {2}, kFrames);
  buffers.FillInputs(0.123456789);
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  plug->process(buffers.Data(kSample64, kFrames));
  ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  plug->process(buffers.Data(kSample32, kFrames));

  // The 32-bit block routine saw the host's floats widened, and its output came back narrowed.
  EXPECT_EQ(plug->LastBlock().firstInputs[0], double(buffers.In32(0, 0)[0]));
  for (int c = 0; c < 2; ++c)
  {
    for (int i = 0; i < kFrames; ++i)
    {
      EXPECT_EQ(buffers.Out64(0, c)[i], 2.0 * buffers.In64(0, c)[i]);
      // Widening a float to double and doubling it are both exact, so this comparison needs no
      // tolerance. The next one does, because the 32-bit input was already rounded.
      EXPECT_EQ(buffers.Out32(0, c)[i], float(2.0 * double(buffers.In32(0, c)[i])));
      EXPECT_NEAR(buffers.Out32(0, c)[i], buffers.Out64(0, c)[i], 1e-5);
    }
  }
}

TEST_F(SlotFillingTest, LongerBlocksThanTheSetUpAreProcessedInPieces)
{
  // Promises blocks of at most 8 frames, while the call below brings 32, so the routine has to run
  // four times.
  StartProcessing(*plug, kSample64, 48000.0, 8);
  HostBuffers buffers({2, 2}, {2}, kFrames);
  buffers.FillInputs();
  const int before = plug->NBlocks();
  plug->process(buffers.Data(kSample64, kFrames));
  EXPECT_EQ(plug->NBlocks() - before, kFrames / 8);
  // Covers the whole length, which fails if the channel pointers do not advance from one piece to
  // the next.
  for (int i = 0; i < kFrames; ++i)
    EXPECT_EQ(buffers.Out64(0, 1)[i], 2.0 * buffers.In64(0, 1)[i]);
}

TEST_F(SlotFillingTest, ArdourMainBusBeyondTwoChannelsFillsTheSidechainSlots)
{
  // The old instance is ended and replaced before Init swaps the host context, so it does not
  // outlive the context it was initialized with.
  plug->terminate();
  plug = MakePlug();
  Init(u"Ardour");
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  plug->activateBus(kAudio, kInput, 1, false);
  // Six main channels are offered but only four input slots exist. With the sidechain off, main
  // channels 0 to 3 fill them all; once it is on, slots 2 and 3 go back to the second bus.
  HostBuffers buffers({6, 2}, {2}, kFrames);
  buffers.FillInputs();
  plug->process(buffers.Data(kSample64, kFrames));
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(plug->LastBlock().inputs[size_t(c)], buffers.In64(0, c));

  plug->activateBus(kAudio, kInput, 1, true);
  plug->process(buffers.Data(kSample64, kFrames));
  EXPECT_EQ(plug->LastBlock().inputs[1], buffers.In64(0, 1));
  EXPECT_EQ(plug->LastBlock().inputs[2], buffers.In64(1, 0));
  EXPECT_EQ(plug->LastBlock().inputs[3], buffers.In64(1, 1));
}

// Process data that does not match the component: whatever is missing reads as zeros, whatever
// is extra is ignored, and nothing crashes.
struct Malformed
{
  const char* what;
  // Changes otherwise valid process data in one respect. A plain function pointer accepts only
  // lambdas without captures, so the spare memory they use has static storage.
  void (*spoil)(ProcessData& data);
  int connectedInputs; // slots connected afterwards
  int connectedOutputs;
  bool mainReadsHost; // input 0 is the host's channel
  bool outputWritten; // the host's output channel 0 got the result
};

// Static storage starts out as zeros, which the check for untouched channels at the end of the
// test relies on.
double gSpareChannels[100][kFrames];
double* gSparePointers[100];

// The connected counts follow the declared channel counts, not the pointers inside: a single null
// channel still leaves four inputs connected and reads as zeros. A null channel array or a
// negative count loses its whole bus, leaving the other bus's two. Outputs are still written when
// the main input is missing, but with silence.
const Malformed kMalformed[] = {
    {"no input buses", [](ProcessData& d) { d.numInputs = 0; }, 0, 2, false, true},
    {"null input array", [](ProcessData& d) { d.inputs = nullptr; }, 0, 2, false, true},
    {"fewer input buses", [](ProcessData& d) { d.numInputs = 1; }, 2, 2, true, true},
    {"null channel array", [](ProcessData& d) { d.inputs[0].channelBuffers64 = nullptr; }, 2, 2,
     false, true},
    {"null channel", [](ProcessData& d) { d.inputs[0].channelBuffers64[0] = nullptr; }, 4, 2, false,
     true},
    {"negative channel count", [](ProcessData& d) { d.inputs[1].numChannels = -5; }, 2, 2, true,
     true},
    {"more channels than slots",
     [](ProcessData& d)
     {
       for (int c = 0; c < 100; ++c)
         gSparePointers[c] = gSpareChannels[c];
       // Keeps the host's real channel in slot 0, so the main input still carries a signal while
       // the channels after it are spare ones.
       gSparePointers[0] = d.inputs[0].channelBuffers64[0];
       d.inputs[0].channelBuffers64 = gSparePointers;
       d.inputs[0].numChannels = 100;
       d.outputs[0].numChannels = 100;
       // Output 0 lands in spare channel 50 and output 1 in 51, so the host's own output buffer
       // stays untouched.
       d.outputs[0].channelBuffers64 = gSparePointers + 50;
     },
     4, 2, true, false},
    {"no output buses", [](ProcessData& d) { d.numOutputs = 0; }, 4, 0, true, false},
    {"null output array", [](ProcessData& d) { d.outputs = nullptr; }, 4, 0, true, false},
    {"extra output bus",
     [](ProcessData& d)
     {
       // Static because the process data still points at this array after the lambda has returned.
       static AudioBusBuffers two[2];
       two[0] = d.outputs[0];
       two[1] = d.outputs[0];
       d.outputs = two;
       d.numOutputs = 2;
     },
     4, 2, true, true},
};

TEST_F(SlotFillingTest, MalformedProcessDataNeverCrashes)
{
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  for (const Malformed& m : kMalformed)
  {
    SCOPED_TRACE(m.what);
    // Built anew for each row, because spoiling changes the bus records and would carry over into
    // the next case.
    HostBuffers buffers({2, 2}, {2}, kFrames);
    buffers.FillInputs();
    ProcessData& data = buffers.Data(kSample64, kFrames);
    m.spoil(data);
    const int before = plug->NBlocks();
    EXPECT_EQ(plug->process(data), kResultOk);
    // Stops here if no block ran, as the record read below would then belong to an earlier row.
    ASSERT_EQ(plug->NBlocks(), before + 1);
    const TestPlug::BlockCall& block = plug->LastBlock();
    EXPECT_EQ(plug->NChannelsConnected(iplug::kInput), m.connectedInputs);
    EXPECT_EQ(plug->NChannelsConnected(iplug::kOutput), m.connectedOutputs);
    EXPECT_EQ(block.inputs[0] == buffers.In64(0, 0), m.mainReadsHost);
    if (!m.mainReadsHost)
    {
      EXPECT_EQ(block.firstInputs[0], 0.0);
    }
    // The doubled input is expected only when the main channel was read and the host's buffer was
    // written. In the row with a null channel the output is written, but twice zero is 0.
    const double expected = m.outputWritten && m.mainReadsHost ? 2.0 * buffers.In64(0, 0)[1] : 0.0;
    EXPECT_EQ(buffers.Out64(0, 0)[1], expected);
    // True just for the row with too many channels. The null test comes first because another row
    // removes the output array.
    if (data.outputs && data.outputs[0].channelBuffers64 == gSparePointers + 50)
    {
      EXPECT_EQ(gSpareChannels[50][1], 2.0 * buffers.In64(0, 0)[1]);
    }
  }
  // The oversized output bus: its first two channels took the result, the rest nothing.
  for (int c = 52; c < 100; ++c)
    EXPECT_EQ(gSpareChannels[c][1], 0.0) << "channel " << c << " lies beyond the slots";
}

TEST_F(SlotFillingTest, BlocksWithoutFramesTouchNoHostBuffer)
{
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  // Pointers that would fault if anything looked behind them.
  auto* bogus = reinterpret_cast<AudioBusBuffers*>(alignof(AudioBusBuffers));
  for (int32 size : {kSample64, kSample32})
  {
    for (int32 frames : {0, -1})
    {
      SCOPED_TRACE(testing::Message() << "size " << size << " frames " << frames);
      ProcessData data{};
      data.symbolicSampleSize = size;
      // A negative count is treated like zero: the routine still runs once and is told 0 frames.
      data.numSamples = frames;
      data.numInputs = 2;
      data.numOutputs = 1;
      data.inputs = bogus;
      data.outputs = bogus;
      const int before = plug->NBlocks();
      EXPECT_EQ(plug->process(data), kResultOk);
      ASSERT_EQ(plug->NBlocks(), before + 1);
      EXPECT_EQ(plug->LastBlock().nFrames, 0);
    }
  }
}

TEST_F(SlotFillingTest, UnknownSampleSizeRunsNoBlock)
{
  StartProcessing(*plug, kSample64, 48000.0, kFrames);
  HostBuffers buffers({2, 2}, {2}, kFrames);
  ProcessData& data = buffers.Data(kSample64, kFrames);
  data.symbolicSampleSize = 7;
  // Normalized 0 on parameter 0 means -30, well away from its default of 10, so the last check can
  // tell whether it was delivered.
  buffers.Changes().add(0, 0, 0.0);
  EXPECT_EQ(plug->process(data), kResultOk);
  // An absolute count works here because starting the processing runs no block by itself.
  EXPECT_EQ(plug->NBlocks(), 0);
  EXPECT_EQ(plug->GetParam(0)->Value(), -30.0); // the changes still arrived
}

} // namespace
