#include "LatencyAligner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using tovrel::LatencyAligner;

namespace
{

// A plug-in that delays its input by the latency in force for each block and reports it. Input
// frame i has the value i + 1, silence is 0; the aligner's output should be 1, 2, 3, ...
struct Played
{
  std::vector<double> kept;
  size_t blocks = 0;
};

// latencyOfBlock(b): the latency that the plug-in applies in block b and reports after it.
template <class LatencyOf>
Played play(uint64_t inputFrames, size_t blockSize, LatencyOf latencyOfBlock)
{
  LatencyAligner aligner(1, inputFrames);
  Played run;
  std::vector<double> block, kept;
  uint64_t position = 0;
  while (!aligner.done() && run.blocks < 10000)
  {
    const uint64_t latency = latencyOfBlock(run.blocks);
    block.assign(blockSize, 0.0);
    for (size_t f = 0; f < blockSize; ++f)
    {
      const uint64_t p = position + f;
      if (p >= latency && p - latency < inputFrames)
        block[f] = static_cast<double>(p - latency + 1);
    }
    aligner.setLatency(latency);
    aligner.push(block.data(), blockSize, kept);
    run.kept.insert(run.kept.end(), kept.begin(), kept.end());
    position += blockSize;
    ++run.blocks;
  }
  return run;
}

std::vector<double> ramp(uint64_t frames)
{
  std::vector<double> values;
  for (uint64_t i = 0; i < frames; ++i)
    values.push_back(static_cast<double>(i + 1));
  return values;
}

} // namespace

TEST(LatencyAligner, KeepsTheInputsLengthInLineForEveryLatencyAndBlockSize)
{
  const struct
  {
    uint64_t frames;
    size_t block;
    uint64_t latency;
  } cases[] = {
      {1000, 512, 0}, {1000, 512, 64},   {1000, 37, 64}, {1000, 1, 64},
      {1000, 64, 64}, {1000, 4096, 480}, {10, 512, 300}, {1, 1, 5},
  };
  for (const auto& c : cases)
  {
    const Played run = play(c.frames, c.block, [&](size_t) { return c.latency; });
    EXPECT_EQ(run.kept, ramp(c.frames))
        << c.frames << " frames, block " << c.block << ", latency " << c.latency;
  }
}

TEST(LatencyAligner, DropsFramesWhenTheLatencyGrowsDuringTheRun)
{
  // 0 for the first two blocks, then 64: the 64 frames that come out twice are kept once.
  const Played run = play(1000, 100, [](size_t block) { return block < 2 ? 0u : 64u; });
  EXPECT_EQ(run.kept, ramp(1000));
}

TEST(LatencyAligner, FillsWithSilenceWhenTheLatencyShrinksDuringTheRun)
{
  // 64 for the first three blocks, then 0: input frames 236 to 299 never come out.
  const Played run = play(1000, 100, [](size_t block) { return block < 3 ? 64u : 0u; });
  std::vector<double> expected = ramp(1000);
  for (size_t i = 236; i < 300; ++i)
    expected[i] = 0.0;
  EXPECT_EQ(run.kept, expected);
}

TEST(LatencyAligner, AnEmptyInputIsDoneAtOnce)
{
  LatencyAligner aligner(2, 0);
  EXPECT_TRUE(aligner.done());
  std::vector<double> kept{1.0};
  const double frame[2] = {0.5, 0.5};
  aligner.push(frame, 1, kept);
  EXPECT_TRUE(kept.empty());
}

TEST(LatencyAligner, KeepsWholeInterleavedFrames)
{
  LatencyAligner aligner(2, 2);
  aligner.setLatency(1);
  const double frames[] = {9, 9, 1, -1, 2, -2, 3, -3};
  std::vector<double> kept;
  aligner.push(frames, 4, kept);
  EXPECT_EQ(kept, (std::vector<double>{1, -1, 2, -2}));
  EXPECT_TRUE(aligner.done());
  EXPECT_EQ(aligner.framesWritten(), 2u);
}
