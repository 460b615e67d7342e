/*
 * Checks which memory the processing routine is handed for its input and output slots, and what
 * reaches the host afterwards. A test connects slots first, then attaches host channel arrays,
 * then runs a block; the type of the zero passed to ProcessBuffers selects 64- or 32-bit samples.
 * The recorded calls are read back through GetCall, so pointers, frame counts and samples can be
 * compared with the host side. Expected outputs are twice the input of the same channel, plus
 * mOffset where a test sets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestProcessor.h"

using iplug::kInput;
using iplug::kOutput;

namespace
{

// Host-side channels of one block, 64- or 32-bit.
template <class T>
struct HostChannels
{
  // The pointers are taken only after data has its final size, because growing a vector could move
  // the samples. For the same reason data must not be resized later, and a copy of this object
  // would still point into the original.
  HostChannels(int nChans, int nFrames, T fill = T(0))
      : data(static_cast<size_t>(nChans), std::vector<T>(static_cast<size_t>(nFrames), fill))
  {
    for (auto& channel : data)
      pointers.push_back(channel.data());
  }
  std::vector<std::vector<T>> data;
  std::vector<T*> pointers;
  // The array belongs to this object, so it must outlive each block that is run on the attached
  // channels.
  T** Get() { return pointers.data(); }
};

class ChannelSlotsTest : public ::testing::Test
{
protected:
  // With 16 frames per call, a 16-frame host block reaches the routine in one piece and a longer
  // one is split.
  void SetUp() override { mProcessor.SetBlockSize(16); }

  // Compares start addresses only. That is enough for a block that is not split, where a 64-bit
  // slot on a host channel holds exactly the attached pointer.
  bool IsOwnBuffer(double* p, const std::vector<double*>& host)
  {
    for (double* h : host)
      if (p == h)
        return false;
    return p != nullptr;
  }

  // The framework builds a new fixture for each test, so connections and scratch contents do not
  // carry over between tests.
  TestProcessor mProcessor;
};

TEST_F(ChannelSlotsTest, ConnectionRangesStopAtTheLastSlot)
{
  EXPECT_EQ(mProcessor.NChannelsConnected(kInput), 0);
  // Slots 2 to 11 are asked for, but the input side ends at slot 3, so two become connected.
  mProcessor.SetChannelConnections(kInput, 2, 10, true);
  EXPECT_EQ(mProcessor.NChannelsConnected(kInput), 2);
  EXPECT_FALSE(mProcessor.IsChannelConnected(kInput, 1));
  EXPECT_TRUE(mProcessor.IsChannelConnected(kInput, 3));
  EXPECT_FALSE(mProcessor.IsChannelConnected(kInput, 4));
  EXPECT_FALSE(mProcessor.IsChannelConnected(kInput, -1));
  // The range covers -1 and 0; the part below zero is dropped and slot 0 is still connected.
  mProcessor.SetChannelConnections(kOutput, -1, 2, true);
  EXPECT_EQ(mProcessor.NChannelsConnected(kOutput), 1);
  EXPECT_TRUE(mProcessor.IsChannelConnected(kOutput, 0));
  mProcessor.SetChannelConnections(kInput, 0, 4, false);
  EXPECT_EQ(mProcessor.NChannelsConnected(kInput), 0);
  mProcessor.SetChannelConnections(kInput, 5, 3, true); // wholly past the end: nothing
  // A negative count must select nothing, just as a start past the end does.
  mProcessor.SetChannelConnections(kInput, 0, -2, true);
  EXPECT_EQ(mProcessor.NChannelsConnected(kInput), 0);
}

TEST_F(ChannelSlotsTest, ConnectedSlotsCarryHostChannelsOthersSilentScratch)
{
  // The -9.0 fill marks output frames that nobody has written.
  HostChannels<double> in(2, 16, 0.25), out(2, 16, -9.0);
  mProcessor.SetChannelConnections(kInput, 0, 2, true);  // main stereo, no sidechain
  mProcessor.SetChannelConnections(kOutput, 0, 1, true); // mono output
  mProcessor.AttachBuffers(kInput, 0, 2, in.Get(), 16);
  mProcessor.AttachBuffers(kOutput, 0, 2, out.Get(), 16); // slot 1 not connected: ignored
  mProcessor.ProcessBuffers(0.0, 16);

  ASSERT_EQ(mProcessor.NCalls(), 1);
  const TestProcessor::Call& call = mProcessor.GetCall(0);
  EXPECT_EQ(call.nFrames, 16);
  EXPECT_EQ(call.inputs[0], in.pointers[0]);
  EXPECT_EQ(call.inputs[1], in.pointers[1]);
  EXPECT_EQ(call.outputs[0], out.pointers[0]);
  // The unconnected output's host channel is in the list too, since slot 1 must not point to it
  // although it was passed to AttachBuffers.
  std::vector<double*> host = {in.pointers[0], in.pointers[1], out.pointers[0], out.pointers[1]};
  EXPECT_TRUE(IsOwnBuffer(call.inputs[2], host));
  EXPECT_TRUE(IsOwnBuffer(call.inputs[3], host));
  EXPECT_TRUE(IsOwnBuffer(call.outputs[1], host));
  // Unconnected inputs have separate scratch, so writing to one cannot show up in the other.
  EXPECT_NE(call.inputs[2], call.inputs[3]);
  EXPECT_EQ(call.firstInputs[2], 0.0);
  EXPECT_EQ(call.firstInputs[3], 0.0);
  for (double v : out.data[0])
    EXPECT_EQ(v, 0.5);
  for (double v : out.data[1])
    EXPECT_EQ(v, -9.0); // an unconnected output reaches no one
}

TEST_F(ChannelSlotsTest, NullHostChannelLeavesTheSlotOnItsOwnBuffer)
{
  // First the array exists but holds null channels, then the array itself is null. Neither may
  // replace the slot's own buffer, even though the slot is connected.
  double* channels[2] = {nullptr, nullptr};
  mProcessor.SetChannelConnections(kInput, 0, 2, true);
  mProcessor.AttachBuffers(kInput, 0, 2, channels, 16);
  // The cast gives the null pointer a sample type, which a bare nullptr would not have.
  mProcessor.AttachBuffers(kInput, 0, 2, static_cast<double**>(nullptr), 16);
  mProcessor.ProcessBuffers(0.0, 16);
  EXPECT_NE(mProcessor.GetCall(0).inputs[0], nullptr);
  EXPECT_EQ(mProcessor.GetCall(0).firstInputs[0], 0.0);
}

TEST_F(ChannelSlotsTest, ThirtyTwoBitChannelsAreConvertedInAndOut)
{
  HostChannels<float> in(2, 16, 0.1f), out(2, 16, 0.0f);
  mProcessor.SetChannelConnections(kInput, 0, 2, true);
  mProcessor.SetChannelConnections(kOutput, 0, 2, true);
  mProcessor.AttachBuffers(kInput, 0, 2, in.Get(), 16);
  mProcessor.AttachBuffers(kOutput, 0, 2, out.Get(), 16);
  mProcessor.ProcessBuffers(0.0f, 16);

  const TestProcessor::Call& call = mProcessor.GetCall(0);
  // 0.1f widened to double differs from the literal 0.1, so the expected value must go through
  // float as well.
  EXPECT_EQ(call.firstInputs[0], static_cast<double>(0.1f)); // exact widening
  // The routine works on doubles, so a 32-bit channel has to arrive in a converted copy, not in
  // the host's memory.
  EXPECT_NE(static_cast<void*>(call.inputs[0]), static_cast<void*>(in.pointers[0]));
  // Doubling only changes the exponent, so narrowing back to float loses nothing and exact
  // comparison is valid.
  for (int c = 0; c < 2; ++c)
    for (float v : out.data[c])
      EXPECT_EQ(v, static_cast<float>(2.0 * static_cast<double>(0.1f)));
}

TEST_F(ChannelSlotsTest, InPlaceThirtyTwoBitChannels)
{
  // Input and output are the same memory, so each sub-block must be converted in before its result
  // is written back. The 40 frames run as 16 + 16 + 8. A 2.0 would mean that written samples were
  // read again as input, a 0.5 that a frame was left unwritten.
  HostChannels<float> io(2, 40, 0.5f);
  mProcessor.SetChannelConnections(kInput, 0, 2, true);
  mProcessor.SetChannelConnections(kOutput, 0, 2, true);
  mProcessor.AttachBuffers(kInput, 0, 2, io.Get(), 40);
  mProcessor.AttachBuffers(kOutput, 0, 2, io.Get(), 40);
  mProcessor.ProcessBuffers(0.0f, 40); // three sub-blocks over one shared buffer
  for (int c = 0; c < 2; ++c)
    for (float v : io.data[c])
      EXPECT_EQ(v, 1.0f);
}

// A slot that held converted 32-bit samples reads zeros once it is no longer connected.
TEST_F(ChannelSlotsTest, DisconnectedSlotReadsZerosAfterCarryingSamples)
{
  // The rows cross the sample type of the second block with dropping all four inputs or only the
  // last two. Both types matter because the first block leaves converted samples behind in the
  // slots.
  const struct
  {
    bool nextBlockIs32Bit;
    int firstSlot;
    int nSlots;
  } rows[] = {{true, 0, 4}, {false, 0, 4}, {true, 2, 2}, {false, 2, 2}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << row.nextBlockIs32Bit << " " << row.firstSlot);
    // A new processor per row keeps scratch left by one row from affecting the next.
    TestProcessor processor;
    processor.SetBlockSize(16);
    HostChannels<float> in(4, 16, 0.75f), out(2, 16);
    processor.SetChannelConnections(kInput, 0, 4, true);
    processor.SetChannelConnections(kOutput, 0, 2, true);
    processor.AttachBuffers(kInput, 0, 4, in.Get(), 16);
    processor.AttachBuffers(kOutput, 0, 2, out.Get(), 16);
    processor.ProcessBuffers(0.0f, 16);
    EXPECT_EQ(processor.GetCall(0).firstInputs[3], 0.75);

    // Nothing is attached again after this, so the disconnection alone has to bring the zeros.
    processor.SetChannelConnections(kInput, row.firstSlot, row.nSlots, false);
    if (row.nextBlockIs32Bit)
      processor.ProcessBuffers(0.0f, 16);
    else
      processor.ProcessBuffers(0.0, 16);
    const TestProcessor::Call& call = processor.GetCall(1);
    // In each row the dropped range ends at slot 3, so every slot from firstSlot on must be
    // silent. All 16 frames are checked because stale samples could sit anywhere in the block.
    for (int c = row.firstSlot; c < 4; ++c)
    {
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(call.inputs[c][i], 0.0) << "slot " << c << " frame " << i;
    }
    // The attached host channels hold floats, so the check on a slot that stays connected is kept
    // to the 32-bit row.
    if (row.firstSlot == 2 && row.nextBlockIs32Bit)
    {
      EXPECT_EQ(call.firstInputs[0], 0.75); // still connected
    }
  }
}

TEST_F(ChannelSlotsTest, BlocksLongerThanTheBlockSizeAreSplit)
{
  const int nFrames = 50; // block size 16: 16 + 16 + 16 + 2
  HostChannels<double> in(2, nFrames), out(2, nFrames);
  // Each sample equals its frame number, so a sub-block read or written at the wrong offset gives
  // a wrong value.
  for (int i = 0; i < nFrames; ++i)
    in.data[0][static_cast<size_t>(i)] = in.data[1][static_cast<size_t>(i)] = i;
  mProcessor.SetChannelConnections(kInput, 0, 2, true);
  mProcessor.SetChannelConnections(kOutput, 0, 2, true);
  mProcessor.AttachBuffers(kInput, 0, 2, in.Get(), nFrames);
  mProcessor.AttachBuffers(kOutput, 0, 2, out.Get(), nFrames);
  mProcessor.ProcessBuffers(0.0, nFrames);

  ASSERT_EQ(mProcessor.NCalls(), 4);
  const int expectedFrames[] = {16, 16, 16, 2};
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(mProcessor.GetCall(k).nFrames, expectedFrames[k]);
    // 64-bit slots walk through the host's own memory without a copy: call 3 starts at frame 48
    // and covers the last 2 frames.
    EXPECT_EQ(mProcessor.GetCall(k).inputs[0], in.pointers[0] + 16 * k);
    EXPECT_EQ(mProcessor.GetCall(k).outputs[1], out.pointers[1] + 16 * k);
  }
  for (int i = 0; i < nFrames; ++i)
    EXPECT_EQ(out.data[1][static_cast<size_t>(i)], 2.0 * i);
}

TEST_F(ChannelSlotsTest, LongThirtyTwoBitBlocksAreSplitAndConverted)
{
  // 37 frames split into 16 + 16 + 5, so the last call is shorter than the conversion scratch.
  const int nFrames = 37;
  HostChannels<float> in(4, nFrames), out(2, nFrames);
  for (int i = 0; i < nFrames; ++i)
    in.data[0][static_cast<size_t>(i)] = static_cast<float>(i);
  mProcessor.SetChannelConnections(kInput, 0, 4, true);
  mProcessor.SetChannelConnections(kOutput, 0, 2, true);
  mProcessor.AttachBuffers(kInput, 0, 4, in.Get(), nFrames);
  mProcessor.AttachBuffers(kOutput, 0, 2, out.Get(), nFrames);
  mProcessor.ProcessBuffers(0.0f, nFrames);
  ASSERT_EQ(mProcessor.NCalls(), 3);
  EXPECT_EQ(mProcessor.GetCall(2).nFrames, 5);
  // Whole numbers this small are exact in float, so the doubled ramp can be compared with
  // EXPECT_EQ.
  for (int i = 0; i < nFrames; ++i)
    EXPECT_EQ(out.data[0][static_cast<size_t>(i)], 2.0f * i);
}

TEST_F(ChannelSlotsTest, EmptyAndNegativeBlocksCallTheRoutineOnceWithZeroFrames)
{
  // One 64-bit and one 32-bit block are run per count, giving two calls. A negative count must
  // reach the routine as 0, not as -5.
  for (int nFrames : {0, -5})
  {
    mProcessor.ResetCalls();
    mProcessor.ProcessBuffers(0.0, nFrames);
    mProcessor.ProcessBuffers(0.0f, nFrames);
    ASSERT_EQ(mProcessor.NCalls(), 2);
    EXPECT_EQ(mProcessor.GetCall(0).nFrames, 0);
    EXPECT_EQ(mProcessor.GetCall(1).nFrames, 0);
  }
}

TEST_F(ChannelSlotsTest, BlockSizeResizesAndZeroFillsScratch)
{
  mProcessor.mOffset = 3.0; // the routine writes 3.0 into the unconnected output scratch
  mProcessor.ProcessBuffers(0.0, 16);
  mProcessor.SetBlockSize(32);
  EXPECT_EQ(mProcessor.GetBlockSize(), 32);
  mProcessor.mOffset = 0.0;
  mProcessor.ResetCalls();
  mProcessor.ProcessBuffers(0.0, 32);
  EXPECT_EQ(mProcessor.NCalls(), 1);
  EXPECT_EQ(mProcessor.GetCall(0).nFrames, 32);
  // Input slot 0 is unconnected, so this reads scratch, and over the new length of 32 frames.
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(mProcessor.GetCall(0).inputs[0][i], 0.0);

  mProcessor.SetBlockSize(0); // at least one frame per call
  EXPECT_EQ(mProcessor.GetBlockSize(), 1);
  mProcessor.ResetCalls();
  // With the size raised from 0 to 1, three frames need three calls; a size of 0 would never get
  // through the block.
  mProcessor.ProcessBuffers(0.0, 3);
  EXPECT_EQ(mProcessor.NCalls(), 3);
}

TEST_F(ChannelSlotsTest, ClearScratchBuffersZeroesOutputScratch)
{
  // Looks at the output scratch before the base routine overwrites it, which is the only moment
  // when the previous block's contents are visible.
  struct ReadsOutputsFirst : TestProcessor
  {
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
      seen = outputs[0][0];
      TestProcessor::ProcessBlock(inputs, outputs, nFrames);
    }
    double seen = -1.0;
  } processor;
  processor.mOffset = 7.0;
  processor.ProcessBuffers(0.0, 8);
  // The first block leaves 7.0 in the unconnected output; the second finds it there, so scratch is
  // not wiped between blocks.
  processor.ProcessBuffers(0.0, 8);
  EXPECT_EQ(processor.seen, 7.0);
  processor.ClearScratchBuffers();
  processor.ProcessBuffers(0.0, 8);
  EXPECT_EQ(processor.seen, 0.0);
}

TEST_F(ChannelSlotsTest, SampleRateDefaultsUntilSet)
{
  EXPECT_EQ(mProcessor.GetSampleRate(), 44100.0);
  mProcessor.SetSampleRate(96000.0);
  EXPECT_EQ(mProcessor.GetSampleRate(), 96000.0);
}

} // namespace
