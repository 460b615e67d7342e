/*
 * Checks the copy used while the host bypasses the plug-in: input goes to output delayed by the
 * reported latency, without calling the processing routine. PassPulse sends a single 1 through a
 * run of blocks and PulsePosition finds it in the joined output, so the measured delay is the
 * difference of two frame numbers. The delay line lives in the processor and spans blocks, so
 * successive runs on one processor affect each other unless the line is cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestProcessor.h"

using iplug::kInput;
using iplug::kOutput;

namespace
{

// Runs a pulse at frame `pulseAt` of a stream of nBlocks blocks of blockFrames through the
// host-bypass copy of both channels and returns the output stream of channel `channel`.
template <class T>
std::vector<T> PassPulse(TestProcessor& processor, int pulseAt, int nBlocks, int blockFrames,
                         int channel = 0)
{
  std::vector<T> stream;
  for (int b = 0; b < nBlocks; ++b)
  {
    std::vector<std::vector<T>> in(2, std::vector<T>(static_cast<size_t>(blockFrames), T(0)));
    // Filled with -1 so that a frame left unwritten makes PulsePosition return -3.
    std::vector<std::vector<T>> out(2, std::vector<T>(static_cast<size_t>(blockFrames), T(-1)));
    // Position of the pulse within this block. A pulseAt of -1 fits no block, which gives a stream
    // of pure silence.
    const int local = pulseAt - b * blockFrames;
    if (local >= 0 && local < blockFrames)
      in[0][static_cast<size_t>(local)] = in[1][static_cast<size_t>(local)] = T(1);
    T* inPtrs[2] = {in[0].data(), in[1].data()};
    T* outPtrs[2] = {out[0].data(), out[1].data()};
    // Connecting comes before attaching, because buffers attached to an unconnected slot are
    // ignored. The host buffers are new for each block, so they are attached each time.
    processor.SetChannelConnections(kInput, 0, 2, true);
    processor.SetChannelConnections(kOutput, 0, 2, true);
    processor.AttachBuffers(kInput, 0, 2, inPtrs, blockFrames);
    processor.AttachBuffers(kOutput, 0, 2, outPtrs, blockFrames);
    processor.PassThroughBuffers(T(0), blockFrames);
    stream.insert(stream.end(), out[static_cast<size_t>(channel)].begin(),
                  out[static_cast<size_t>(channel)].end());
  }
  return stream;
}

// Returns the frame of the only pulse, -1 for silence, -2 for several pulses and -3 for any other
// sample. Exact comparison works because samples are copied, not computed.
template <class T>
int PulsePosition(const std::vector<T>& stream)
{
  int at = -1;
  for (size_t i = 0; i < stream.size(); ++i)
  {
    if (stream[i] == T(1))
      at = at == -1 ? static_cast<int>(i) : -2; // more than one: wrong
    else if (stream[i] != T(0))
      return -3; // something other than the pulse and silence
  }
  return at;
}

struct DelayRow
{
  int latency;
  int pulseAt;
  int blockFrames;
  int nBlocks;
};

// Each stream is longer than pulseAt + latency, or the pulse would not come out. The rows include
// a delay longer than the block (7 over blocks of 3) and a block far beyond the block size (1000).
const DelayRow kDelays[] = {
    {0, 3, 16, 1},  {1, 0, 16, 2},   {5, 3, 16, 1},  {5, 15, 16, 2},   {64, 10, 16, 6},
    {64, 0, 64, 2}, {64, 63, 64, 3}, {7, 20, 3, 12}, {64, 1, 1000, 1},
};

TEST(PassThroughTest, PulseComesOutExactlyLatencySamplesLater)
{
  for (const DelayRow& row : kDelays)
  {
    SCOPED_TRACE(::testing::Message() << "latency " << row.latency << " block " << row.blockFrames);
    TestProcessor processor;
    processor.SetBlockSize(16);
    processor.SetLatency(row.latency);
    EXPECT_EQ(
        PulsePosition(PassPulse<double>(processor, row.pulseAt, row.nBlocks, row.blockFrames, 0)),
        row.pulseAt + row.latency);
    // A separate processor for the 32-bit run, so that it starts with an empty delay line.
    TestProcessor processor32;
    processor32.SetLatency(row.latency);
    EXPECT_EQ(
        PulsePosition(PassPulse<float>(processor32, row.pulseAt, row.nBlocks, row.blockFrames, 1)),
        row.pulseAt + row.latency);
    EXPECT_EQ(processor.NCalls(), 0);
    EXPECT_EQ(processor32.NCalls(), 0);
  }
}

TEST(PassThroughTest, LatencyAboveTheReserveIsReportedButTheDelayStopsAtTheReserve)
{
  TestProcessor processor(kTovrelChannelIO, 8);
  EXPECT_EQ(processor.GetMaxLatency(), 8);
  processor.SetLatency(20);
  EXPECT_EQ(processor.GetLatency(), 20);
  // The delay is the smaller of latency 20 and reserve 8, so the pulse comes out at 10, not 22.
  EXPECT_EQ(PulsePosition(PassPulse<double>(processor, 2, 3, 16)), 2 + 8);
  processor.SetMaxLatency(32); // main thread: more room, the current latency re-applied
  EXPECT_EQ(PulsePosition(PassPulse<double>(processor, 2, 3, 16)), 2 + 20);
  processor.SetLatency(-4);
  EXPECT_EQ(processor.GetLatency(), 0);
}

TEST(PassThroughTest, InitialLatencyComesFromTheConfig)
{
  struct FromConfig : iplug::IPlugProcessor
  {
    FromConfig() : IPlugProcessor(MakeConfig(kTovrelChannelIO, 100), 64) {}
  } processor;
  // The config's latency of 100 exceeds the 64 passed beside it, and the reserve comes out as 100.
  EXPECT_EQ(processor.GetLatency(), 100);
  EXPECT_EQ(processor.GetMaxLatency(), 100);
}

TEST(PassThroughTest, SetLatencyClearsTheDelayLine)
{
  TestProcessor processor;
  processor.SetLatency(10);
  // The pulse is due at 12 + 10 = 22, past the 16 frames that were run.
  EXPECT_EQ(PulsePosition(PassPulse<double>(processor, 12, 1, 16)), -1); // pulse still inside
  // Setting the same latency again must clear the line too; otherwise the pulse would appear at
  // frame 6 of the next run.
  processor.SetLatency(10);
  EXPECT_EQ(PulsePosition(PassPulse<double>(processor, -1, 2, 16)), -1); // and gone
}

TEST(PassThroughTest, InPlaceBuffers)
{
  TestProcessor processor;
  processor.SetLatency(3);
  // Input and output share memory, so each sample must enter the delay line before its frame is
  // overwritten. The first three frames are the empty line.
  std::vector<double> io = {1, 2, 3, 4, 5, 6, 7, 8};
  double* ptrs[1] = {io.data()};
  processor.SetChannelConnections(kInput, 0, 1, true);
  processor.SetChannelConnections(kOutput, 0, 1, true);
  processor.AttachBuffers(kInput, 0, 1, ptrs, 8);
  processor.AttachBuffers(kOutput, 0, 1, ptrs, 8);
  processor.PassThroughBuffers(0.0, 8);
  EXPECT_EQ(io, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
}

TEST(PassThroughTest, OutputsWithoutInputGetZerosUnconnectedOutputsStayUntouched)
{
  TestProcessor processor;
  std::vector<double> in(8, 0.5), out0(8, -1.0), out1(8, -1.0);
  double* inPtrs[1] = {in.data()};
  double* outPtrs[2] = {out0.data(), out1.data()};
  processor.SetChannelConnections(kInput, 0, 1, true); // mono input, stereo output
  processor.SetChannelConnections(kOutput, 0, 2, true);
  processor.AttachBuffers(kInput, 0, 1, inPtrs, 8);
  processor.AttachBuffers(kOutput, 0, 2, outPtrs, 8);
  processor.PassThroughBuffers(0.0, 8);
  EXPECT_EQ(out0, std::vector<double>(8, 0.5));
  EXPECT_EQ(out1, std::vector<double>(8, 0.0));

  std::vector<double> untouched(8, -1.0);
  double* onePtr[1] = {untouched.data()};
  processor.SetChannelConnections(kOutput, 0, 2, false);
  // The slots were disconnected just before, so this buffer is ignored and keeps its -1.0.
  processor.AttachBuffers(kOutput, 0, 1, onePtr, 8);
  processor.PassThroughBuffers(0.0, 8);
  EXPECT_EQ(untouched, std::vector<double>(8, -1.0));
  // Zero and negative frame counts are accepted, and unlike in ProcessBuffers the routine is not
  // called.
  processor.PassThroughBuffers(0.0, 0);
  processor.PassThroughBuffers(0.0, -3);
  EXPECT_EQ(processor.NCalls(), 0);
}

} // namespace
