/*
 * Pins down the block routine of ReferenceTovrel, mostly bit for bit, by running short blocks of
 * seeded noise, sines or constants and comparing the results with values worked out in the tests.
 * Parameters go in before a block, or in the middle of one through the sample hook. Afterwards the
 * tests read the outputs, the per-sample trace from lastBlock() and the public state members. An
 * instance carries its offset sign, filter histories and dry delay from block to block, so tests
 * that run several blocks count samples across them and depend on the order of their calls.
 */
#include "ReferenceTovrel.h"
#include "ReferenceBits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using reference::bitsOf;
using reference::ReferenceGainComputer;
using reference::ReferenceHighPass;
using reference::ReferenceTovrel;

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kUntouched = 12345.678; // what an output holds until the routine writes it

// Four input channels and two output channels of one block.
struct Block
{
  explicit Block(int n)
      : frames(n), in(4, std::vector<double>(static_cast<std::size_t>(n), 0.0)),
        out(2, std::vector<double>(static_cast<std::size_t>(n), kUntouched))
  {
  }

  // Channels 2 and 3 keep their zeros. Channel 0 is drawn in full before channel 1, and the
  // generator moves on with each call, so changing a block's length also changes the noise in
  // later blocks of the same test.
  void fillMain(std::mt19937_64& rng, double amplitude)
  {
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    for (int c = 0; c < 2; ++c)
      for (double& x : in[c])
        x = dist(rng);
  }

  int frames;
  std::vector<std::vector<double>> in, out;
};

// Both output pointers are passed whatever nOutputs says, so a test can check that a channel
// counted as unconnected still holds kUntouched.
void run(ReferenceTovrel& t, Block& b, double fs = 48000, int nOutputs = 2,
         const ReferenceTovrel::SampleHook& hook = {})
{
  const std::array<const double*, 4> inputs = {b.in[0].data(), b.in[1].data(), b.in[2].data(),
                                               b.in[3].data()};
  const std::array<double*, 2> outputs = {b.out[0].data(), b.out[1].data()};
  t.processBlock(inputs.data(), outputs.data(), b.frames, fs, nOutputs, hook);
}

// With mix at 0 the wet path is multiplied away and the output is 1.001 times the dry input plus
// the offset, which gives an exact expected value even while the compressor is working.
ReferenceTovrel::Params mixZero(int oversampling)
{
  ReferenceTovrel::Params p;
  p.threshold = -20;
  p.mix = 0;
  p.oversampling = oversampling;
  return p;
}

// The offset of the n-th processed sample of an instance, counting from 0.
double offsetOf(long n)
{
  // The sign flips once per processed sample and not per block. mDenormal holds the offset of the
  // next sample: after an odd count such as 101 it is negative.
  return n % 2 == 0 ? 1e-15 : -1e-15;
}

struct Members
{
  double threshold, attack, release, ratio, mix, outputGain;
  int sidechain, processOn, oversampling, latency;
  bool operator==(const Members&) const = default;
};

Members membersOf(const ReferenceTovrel& t)
{
  // The values are matched by position, so this order must follow the declarations in Members.
  return {t.mThreshold,  t.mAttack,    t.mRelease,   t.mRatio,        t.mMix,
          t.mOutputGain, t.mSidechain, t.mProcessOn, t.mOversampling, t.mOversamplingLatency};
}

TEST(ReferenceTovrel, StartsFromTheParameterDefaults)
{
  const ReferenceTovrel t;
  // Mix and output gain are stored as linear factors, so 100 % and 0 dB both appear as 1.0.
  const Members expected{10, 10, 100, 4, 1.0, 1.0, 0, 1, 0, 0};
  EXPECT_EQ(membersOf(t), expected);
  EXPECT_EQ(t.mDenormal, 1e-15);
  EXPECT_EQ(t.meterValue(), 0.0);
  EXPECT_EQ(t.latency(), 0);
  EXPECT_EQ(t.mVu.needle, 1.0);
}

TEST(ReferenceTovrel, ParameterReactionStoresWhatTheBlockRoutineReads)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    int index;
    double value;
    std::function<void(Members&)> expect;
  };
  // Each entry edits only the members that should change. Mix arrives in percent and is stored
  // divided by 100; oversampling 1 is stored as 2 together with a latency of 64. Values that are
  // NaN or out of range, and indices without a parameter behind them, must change nothing. Index
  // 65536 would become 0 if cut to 16 bits, and its value 0 would then show up as a changed
  // threshold.
  const Case cases[] = {
      {0, -12.34, [](Members& m) { m.threshold = -12.34; }},
      {1, 0.02, [](Members& m) { m.attack = 0.02; }},
      {2, 500, [](Members& m) { m.release = 500; }},
      {3, 20, [](Members& m) { m.ratio = 20; }},
      {4, 50, [](Members& m) { m.mix = 0.5; }},
      {4, 0, [](Members& m) { m.mix = 0; }},
      {5, 0, [](Members&) {}}, // 0 dB is exactly 1.0
      {7, 1, [](Members& m) { m.sidechain = 1; }},
      {8, 0, [](Members& m) { m.processOn = 0; }},
      {9, 1, [](Members& m) { m.oversampling = 2, m.latency = 64; }},
      {9, 1.9, [](Members& m) { m.oversampling = 2, m.latency = 64; }}, // truncated toward zero
      {8, 0.6, [](Members& m) { m.processOn = 0; }},
      {9, nan, [](Members&) {}},
      {8, 2, [](Members&) {}},
      {7, -1, [](Members&) {}},
      {6, 1, [](Members&) {}},
      {-1, 0, [](Members&) {}},
      {10, 0, [](Members&) {}},
      {65536, 0, [](Members&) {}},
  };
  for (const Case& c : cases)
  {
    // A new instance per case keeps an earlier change from hiding a later one. Comparing all the
    // members also catches a write to the wrong one.
    ReferenceTovrel t;
    Members expected = membersOf(t);
    c.expect(expected);
    t.setParam(c.index, c.value);
    EXPECT_EQ(membersOf(t), expected) << "index " << c.index << ", value " << c.value;
  }

  ReferenceTovrel t;
  // The gain is 10^(dB/20), so -20 gives 0.1 and 20 gives 10. These go through an exponential with
  // a rounded constant, hence a tolerance instead of equality.
  t.setParam(5, -20);
  EXPECT_NEAR(t.mOutputGain, 0.1, 1e-13);
  t.setParam(5, 20);
  EXPECT_NEAR(t.mOutputGain, 10, 1e-12);
  t.setParam(9, 1);
  t.setParam(9, 0);
  EXPECT_EQ(t.mOversampling, 0);
  EXPECT_EQ(t.mOversamplingLatency, 0);
}

TEST(ReferenceTovrel, MixZeroWithoutOversamplingIsScaledInputPlusOffset)
{
  ReferenceTovrel t;
  t.setParams(mixZero(0));
  std::mt19937_64 rng(1);
  long n = 0;
  // The odd lengths make blocks begin on either sign of the offset: after 7 samples the next block
  // starts at n = 7 with -1e-15. A routine that restarted the sign per block would fail there.
  for (int frames : {7, 1, 33, 128})
  {
    Block b(frames);
    b.fillMain(rng, 1.0);
    run(t, b);
    for (int i = 0; i < frames; ++i, ++n)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(bitsOf(b.out[c][i]), bitsOf(1.001 * b.in[c][i] + offsetOf(n)))
            << "sample " << n << ", channel " << c;
    EXPECT_EQ(t.latency(), 0);
  }
}

TEST(ReferenceTovrel, MixZeroWithOversamplingDelaysTheDryBySixtyFour)
{
  ReferenceTovrel t;
  t.setParams(mixZero(1));
  std::mt19937_64 rng(2);
  // History over all the blocks, because the delay reaches back past a block's start. In the
  // second block, frame 14 is sample 64 and needs sample 0 of the first.
  std::vector<std::array<double, 2>> inputs;
  long n = 0;
  for (int frames : {50, 50, 100})
  {
    Block b(frames);
    b.fillMain(rng, 1.0);
    run(t, b);
    EXPECT_EQ(t.latency(), 64);
    for (int i = 0; i < frames; ++i, ++n)
    {
      inputs.push_back({b.in[0][i], b.in[1][i]});
      for (int c = 0; c < 2; ++c)
      {
        // The delay line starts out silent, so the first 64 outputs hold nothing but the offset.
        const double dry = n < 64 ? 0.0 : 1.001 * inputs[n - 64][c];
        ASSERT_EQ(bitsOf(b.out[c][i]), bitsOf(dry + offsetOf(n)))
            << "sample " << n << ", channel " << c;
      }
    }
  }
}

TEST(ReferenceTovrel, DryLineKeepsItsContentsWhileOversamplingIsOff)
{
  ReferenceTovrel t;
  t.setParams(mixZero(1));
  std::mt19937_64 rng(3);
  Block first(100);
  first.fillMain(rng, 1.0);
  run(t, first);

  t.setParam(9, 0);
  Block off(30);
  off.fillMain(rng, 1.0);
  run(t, off);
  EXPECT_EQ(t.latency(), 0);

  t.setParam(9, 1);
  Block again(70);
  again.fillMain(rng, 1.0);
  run(t, again);
  for (int i = 0; i < 70; ++i)
  {
    // The line still holds the last 64 samples of the first block, frames 36 to 99, and none of
    // the 30 that ran while it was off. Those 30 do count for the offset, so this block starts at
    // sample 100 + 30 = 130.
    const double held = i < 64 ? first.in[0][36 + i] : again.in[0][i - 64];
    ASSERT_EQ(bitsOf(again.out[0][i]), bitsOf(1.001 * held + offsetOf(130 + i))) << "sample " << i;
  }
}

TEST(ReferenceTovrel, PassThroughCopiesTheConnectedChannelsAndStepsNothing)
{
  for (int connected : {0, 1, 2})
  {
    SCOPED_TRACE(testing::Message() << connected << " outputs connected");
    ReferenceTovrel t;
    ReferenceTovrel::Params p;
    p.threshold = -25;
    p.oversampling = 1;
    t.setParams(p);
    std::mt19937_64 rng(4);
    Block warm(101); // an odd count leaves the offset negative
    warm.fillMain(rng, 0.8);
    run(t, warm);
    // Latency and meter must be nonzero here, or the zeros expected after the copied block would
    // prove nothing.
    ASSERT_EQ(t.latency(), 64);
    ASSERT_NE(t.meterValue(), 0.0);

    // A copy of the whole instance, taken before processing is switched off, to compare the state
    // with afterwards.
    const ReferenceTovrel before = t;
    t.setParam(8, 0);
    Block b(64);
    b.fillMain(rng, 0.8);
    run(t, b, 96000, connected);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bitsOf(b.out[c][i]), bitsOf(c < connected ? b.in[c][i] : kUntouched))
            << "channel " << c << ", frame " << i;
    EXPECT_EQ(t.meterValue(), 0.0);
    EXPECT_EQ(t.latency(), 0);
    EXPECT_EQ(t.mDenormal, -1e-15);
    EXPECT_TRUE(t.lastBlock().empty());
    EXPECT_EQ(bitsOf(t.mCompressor.envelope), bitsOf(before.mCompressor.envelope));
    EXPECT_EQ(bitsOf(t.mVu.needle), bitsOf(before.mVu.needle));
    EXPECT_EQ(t.mUpsampleL.history, before.mUpsampleL.history);
    EXPECT_EQ(t.mDryDelayR.line, before.mDryDelayR.line);
    EXPECT_EQ(bitsOf(t.mHighPass15R.ic2eq), bitsOf(before.mHighPass15R.ic2eq));
    // The coefficients were refreshed for the block's rate all the same.
    ReferenceHighPass at96k;
    at96k.setHighPass(15, 0.775, 96000);
    EXPECT_EQ(bitsOf(t.mHighPass15L.a1), bitsOf(at96k.a1));

    // Back on: the offset carries on from the last processed sample.
    t.setParams(mixZero(0));
    // The 64 copied frames do not count as processed, so these two are samples 101 and 102, with
    // offsets -1e-15 and 1e-15. Oversampling is off again, so the dry signal is not delayed.
    Block resumed(2);
    resumed.fillMain(rng, 0.8);
    run(t, resumed);
    EXPECT_EQ(bitsOf(resumed.out[0][0]), bitsOf(1.001 * resumed.in[0][0] + offsetOf(101)));
    EXPECT_EQ(bitsOf(resumed.out[0][1]), bitsOf(1.001 * resumed.in[0][1] + offsetOf(102)));
  }
}

TEST(ReferenceTovrel, ZeroFrameBlockOnlyRefreshesAndReconcilesTheLatency)
{
  ReferenceTovrel t;
  std::mt19937_64 rng(5);
  Block warm(9);
  warm.fillMain(rng, 0.5);
  run(t, warm);
  const ReferenceTovrel before = t;

  t.setParam(9, 1);
  // Even without a frame to process, the routine must bring latency() in line with the new
  // setting, while the meter, offset, needle, envelope and histories stay as the warm-up left
  // them.
  Block empty(0);
  run(t, empty);
  EXPECT_EQ(t.latency(), 64);
  EXPECT_EQ(bitsOf(t.meterValue()), bitsOf(before.meterValue()));
  EXPECT_EQ(t.mDenormal, before.mDenormal);
  EXPECT_EQ(bitsOf(t.mVu.needle), bitsOf(before.mVu.needle));
  EXPECT_EQ(bitsOf(t.mCompressor.envelope), bitsOf(before.mCompressor.envelope));
  EXPECT_EQ(t.mUpsampleL.history, before.mUpsampleL.history);
}

TEST(ReferenceTovrel, LatencyIsReconciledAtTheEndOfEveryBlock)
{
  struct Step
  {
    int oversampling;
    // Passed on to parameter 8, where 1 processes and 0 copies the input.
    int bypass;
    int frames;
    bool bypassOffAfterLastFrame; // a main-thread change just before the block end
    int latency;
  };
  // The steps share one instance. A latency of 64 needs both oversampling and processing on at the
  // block's end; either one off gives 0, with or without frames.
  const Step steps[] = {
      {1, 1, 16, false, 64}, {1, 1, 0, false, 64}, {0, 1, 0, false, 0},  {1, 0, 16, false, 0},
      {1, 1, 0, false, 64},  {1, 1, 8, true, 0},   {1, 1, 8, false, 64}, {0, 0, 0, false, 0},
  };
  ReferenceTovrel t;
  std::mt19937_64 rng(6);
  int k = 0;
  for (const Step& s : steps)
  {
    t.setParam(9, s.oversampling);
    t.setParam(8, s.bypass);
    Block b(s.frames);
    b.fillMain(rng, 0.5);
    run(t, b, 48000, 2,
        [&](int sample, ReferenceTovrel& r)
        {
          // The hook runs once more after the last frame, with sample equal to the frame count. A
          // change made there must still count for this block's latency, so the step gives 0
          // although all its frames were processed.
          if (s.bypassOffAfterLastFrame && sample == s.frames)
            r.setParam(8, 0);
        });
    EXPECT_EQ(t.latency(), s.latency) << "step " << k++;
  }
}

TEST(ReferenceTovrel, BypassInTheMiddleOfABlockCopiesTheRestAndKeepsTheChainRunning)
{
  ReferenceTovrel::Params p;
  p.threshold = -25;
  p.mix = 70;
  ReferenceTovrel changed;
  ReferenceTovrel steady;
  changed.setParams(p);
  steady.setParams(p);
  std::mt19937_64 rng(7);
  Block a(32);
  a.fillMain(rng, 0.9);
  Block b = a;
  run(changed, a, 48000, 2,
      [](int sample, ReferenceTovrel& r)
      {
        // The hook runs before its frame is handled, so frames 0 to 4 are processed and frame 5 is
        // the first copied one.
        if (sample == 5)
          r.setParam(8, 0);
      });
  run(steady, b);

  const double c = std::exp(-4.60517018599 / (48000 * 0.3));
  for (int i = 0; i < 32; ++i)
  {
    for (int ch = 0; ch < 2; ++ch)
      ASSERT_EQ(bitsOf(a.out[ch][i]), bitsOf(i < 5 ? b.out[ch][i] : a.in[ch][i]))
          << "frame " << i << ", channel " << ch;
    if (i >= 5)
    {
      // While the frames are copied, the VU is fed zero. Its target is then zero too, so each step
      // just multiplies the needle by c.
      EXPECT_EQ(changed.lastBlock()[i].vuInput, 0.0);
      EXPECT_EQ(changed.lastBlock()[i].meter, c * changed.lastBlock()[i - 1].meter);
    }
  }
  EXPECT_EQ(changed.latency(), 0);

  // Next block is a plain copy; after that both instances process from the same chain state.
  Block copy(4);
  copy.fillMain(rng, 0.9);
  run(changed, copy);
  EXPECT_EQ(copy.out[1], copy.in[1]);
  // The chain in the changed instance kept running behind the copied frames, and the plain copy
  // block stepped nothing, so both instances have processed the same 32 samples. Their needles
  // differ by now, which is why only the audio is compared.
  changed.setParam(8, 1);
  Block x(40), y(40);
  x.fillMain(rng, 0.9);
  y.in = x.in;
  run(changed, x);
  run(steady, y);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(bitsOf(x.out[ch][i]), bitsOf(y.out[ch][i])) << "frame " << i;
}

TEST(ReferenceTovrel, ParameterChangeReachesTheGainOneSampleLater)
{
  ReferenceTovrel changed;
  ReferenceTovrel steady;
  Block a(64);
  for (int i = 0; i < 64; ++i)
    a.in[0][i] = a.in[1][i] = 0.8 * std::sin(2 * kPi * 1000 * i / 48000);
  Block b = a;
  run(changed, a, 48000, 2,
      [](int sample, ReferenceTovrel& r)
      {
        // The change comes before frame 20, yet the gain of that frame is still computed with the
        // old settings. The new ones apply from frame 21, so the two runs must agree up to and
        // including frame 20.
        if (sample == 20)
          r.setParam(0, -30);
      });
  run(steady, b);
  for (int i = 0; i <= 20; ++i)
  {
    ASSERT_EQ(bitsOf(changed.lastBlock()[i].gainDb), bitsOf(steady.lastBlock()[i].gainDb));
    ASSERT_EQ(bitsOf(a.out[0][i]), bitsOf(b.out[0][i]));
  }
  EXPECT_EQ(steady.lastBlock()[21].gainDb, 0.0);
  EXPECT_LT(changed.lastBlock()[21].gainDb, -1.0);
}

TEST(ReferenceTovrel, FirstSampleUsesTheFreshGainComputer)
{
  ReferenceTovrel t;
  ReferenceTovrel::Params p;
  p.threshold = -30;
  p.sidechain = 1;
  t.setParams(p);
  Block b(2);
  // Both sidechain channels hold 10, so their mean, the detector value, is exactly 10 and the
  // silent main inputs play no part.
  b.in[2] = {10.0, 10.0};
  b.in[3] = {10.0, 10.0};
  run(t, b);

  const auto& s = t.lastBlock();
  EXPECT_EQ(s[0].det, 10.0);
  EXPECT_NEAR(s[0].det2, -171.15824, 1e-5);
  // Fresh state: 5 ms attack, threshold 0 dB, ratio 4, hard knee.
  const double a = std::fabs(s[0].det2);
  // One attack step from an envelope of 0; the factor is 0.01^(1 / (5 * 44.1)). With a near 171.16
  // the envelope becomes about 3.54, or 10.97 dB. Ratio 4 takes off three quarters of what lies
  // above 0 dB, so the gain is about -8.23 dB.
  const double env1 = (0 - a) * 0.9793314582608171 + a;
  const double level1 = std::log(env1) * 8.685889638065037;
  EXPECT_NEAR(s[0].gainDb, 0.75 * (0 - level1), 1e-12);
  EXPECT_EQ(s[0].gain, std::exp(s[0].gainDb * 0.1151292546497));

  // From the second sample on: threshold (-30 - 10) * 1.5, knee 1/4 of its depth, 10 ms attack.
  const ReferenceGainComputer& gc = t.gainComputer();
  // The depth is 60 dB, so the knee is 60 * 0.25 = 15 dB wide and ends half of that above the
  // threshold, at -52.5. The time constants are based on 44100 although this block runs at 48000;
  // that is the expected behaviour.
  EXPECT_EQ(gc.thresholdDb, -60);
  EXPECT_EQ(gc.kneeFactor, 0.25);
  EXPECT_EQ(gc.kneeWidth, 15);
  EXPECT_EQ(gc.kneeHigh, -52.5);
  EXPECT_EQ(gc.attackCoef, std::pow(0.01, 1 / (10 * 44100 * 0.001)));
  EXPECT_EQ(gc.releaseCoef, std::pow(0.01, 1 / (100 * 44100 * 0.001)));
  // The block has just two frames, so the envelope left in the gain computer is the one the second
  // frame used. Its level is far above the knee, where the straight-line formula holds.
  const double level2 = std::log(gc.envelope) * 8.685889638065037;
  EXPECT_NEAR(s[1].gainDb, 0.75 * (-60 - level2), 1e-12);
}

TEST(ReferenceTovrel, ResetPutsBackOnlyTheGainComputer)
{
  ReferenceTovrel t;
  ReferenceTovrel::Params p;
  p.threshold = -28;
  p.oversampling = 1;
  t.setParams(p);
  std::mt19937_64 rng(8);
  Block warm(300);
  warm.fillMain(rng, 0.9);
  run(t, warm);
  const ReferenceTovrel before = t;

  t.reset();
  // A default-constructed gain computer is the yardstick: reset() must drop the settings derived
  // from the parameters too, not just the envelope. The knee width is compared by bits because ==
  // cannot tell -0.0 from 0.0.
  const ReferenceGainComputer fresh;
  EXPECT_EQ(bitsOf(t.gainComputer().envelope), bitsOf(fresh.envelope));
  EXPECT_EQ(t.gainComputer().thresholdDb, fresh.thresholdDb);
  EXPECT_EQ(t.gainComputer().attackCoef, fresh.attackCoef);
  EXPECT_EQ(bitsOf(t.gainComputer().kneeWidth), bitsOf(-0.0));
  EXPECT_EQ(membersOf(t), membersOf(before));
  EXPECT_EQ(t.mDenormal, before.mDenormal);
  EXPECT_EQ(bitsOf(t.mVu.needle), bitsOf(before.mVu.needle));
  EXPECT_EQ(t.mDownsampleR.history, before.mDownsampleR.history);
  EXPECT_EQ(bitsOf(t.mHighPass5L.ic1eq), bitsOf(before.mHighPass5L.ic1eq));
  EXPECT_EQ(t.latency(), 64);

  Block next(3);
  next.fillMain(rng, 0.9);
  run(t, next);
  // The first sample after a reset must again use the fresh settings and not the -28 threshold
  // still stored in the parameters. Feeding the recorded det2 to a new gain computer gives the
  // expected gain without rebuilding the detector path, which was not reset.
  ReferenceGainComputer again;
  EXPECT_EQ(bitsOf(t.lastBlock()[0].gainDb), bitsOf(again.computeGainDb(t.lastBlock()[0].det2)));
}

TEST(ReferenceTovrel, DetectorIsTheSignedMeanOfItsSource)
{
  for (int sidechain : {0, 1})
  {
    ReferenceTovrel t;
    t.setParam(7, sidechain);
    Block b(4);
    b.in[0] = {0.5, -0.25, 0.75, 0.3};
    b.in[1] = {-0.5, 0.75, 0.25, 0.1}; // opposite polarity cancels in the first frame
    b.in[2] = {0.9, 0.0, -0.4, 2.0};
    b.in[3] = {0.1, -0.6, -0.4, 1.0};
    run(t, b);
    for (int i = 0; i < 4; ++i)
    {
      // The main inputs have the offset taken off each channel before the sum, while the sidechain
      // is averaged as it comes. The order of operations matters, since the results are compared
      // by bits. In frame 2 the sidechain mean is -0.4: the sign is kept.
      const double d = offsetOf(i);
      const double expected = sidechain == 1 ? (b.in[2][i] + b.in[3][i]) * 0.5
                                             : ((b.in[0][i] - d) + (b.in[1][i] - d)) * 0.5;
      EXPECT_EQ(bitsOf(t.lastBlock()[i].det), bitsOf(expected))
          << "sidechain " << sidechain << ", frame " << i;
    }
  }
}

TEST(ReferenceTovrel, MeterIsTheVuValueOfTheLastSampleFedWithTheGain)
{
  ReferenceTovrel t;
  ReferenceTovrel::Params p;
  p.threshold = -30;
  t.setParams(p);
  std::mt19937_64 rng(9);
  Block b(500);
  b.fillMain(rng, 0.9);
  run(t, b);
  const auto& s = t.lastBlock();
  ASSERT_EQ(s.size(), 500u);
  // While processing, the VU gets the linear gain of each sample and not the audio level.
  for (const auto& sample : s)
    ASSERT_EQ(sample.vuInput, sample.gain);
  EXPECT_EQ(t.meterValue(), s.back().meter);
  EXPECT_LT(s.back().gain, 0.9); // it is compressing, so the needle has left 1.0
  EXPECT_LT(t.meterValue(), 1.0);
}

TEST(ReferenceTovrel, GainStageAppliesTheGainAtTheBaseOrDoubleRate)
{
  // Off: the gain times the offset input, exactly.
  ReferenceTovrel plain;
  ReferenceTovrel::Params p;
  p.threshold = -30;
  plain.setParams(p);
  std::mt19937_64 rng(13);
  Block b(300);
  b.fillMain(rng, 0.9);
  run(plain, b);
  for (int i = 0; i < 300; ++i)
  {
    const auto& s = plain.lastBlock()[i];
    // The offset is subtracted from the input before the gain is applied; it is added back only at
    // the output.
    ASSERT_EQ(bitsOf(s.stageL), bitsOf(s.gain * (b.in[0][i] - offsetOf(i))));
    ASSERT_EQ(bitsOf(s.stageR), bitsOf(s.gain * (b.in[1][i] - offsetOf(i))));
  }
  EXPECT_LT(plain.lastBlock().back().gain, 0.9);

  // On, with the gain at exactly 1 below the 0 dB threshold: the input 64 samples earlier, at
  // unity level, to the accuracy of the half-band pair.
  ReferenceTovrel doubled;
  doubled.setParam(9, 1);
  Block sine(1000);
  for (int i = 0; i < 1000; ++i)
  {
    sine.in[0][i] = 0.2 * std::sin(2 * kPi * 0.1 * i);
    sine.in[1][i] = -0.1 * std::sin(2 * kPi * 0.05 * i);
  }
  run(doubled, sine);
  // The first 300 frames are left out so that the filters' start-up does not count.
  for (int i = 300; i < 1000; ++i)
  {
    const auto& s = doubled.lastBlock()[i];
    ASSERT_EQ(s.gain, 1.0);
    ASSERT_NEAR(s.stageL, sine.in[0][i - 64], 3e-6) << "frame " << i;
    ASSERT_NEAR(s.stageR, sine.in[1][i - 64], 3e-6) << "frame " << i;
  }
}

TEST(ReferenceTovrel, WetChainAtUnityGainIsFiltersAroundTheSaturatorScaledByTheOutput)
{
  // Below the 0 dB threshold the gain is exactly 1, so the wet path is the (oversampled) gain
  // stage, the two high-pass sections around the saturator and the output gain, which leaves the
  // dry thousandth alone.
  for (int oversampling : {0, 1})
  {
    SCOPED_TRACE(testing::Message() << "oversampling " << oversampling);
    ReferenceTovrel t;
    ReferenceTovrel::Params p;
    p.output = 6;
    p.oversampling = oversampling;
    t.setParams(p);
    std::mt19937_64 rng(10);
    Block b(300);
    b.fillMain(rng, 0.3);
    run(t, b, 44100);

    // A second copy of the left channel's chain, stepped in parallel. These objects must see every
    // sample from the first on, because their state has to match that of the tested instance.
    reference::ReferenceHalfBand up, down;
    reference::ReferenceDryDelay delay;
    ReferenceHighPass hp5, hp15;
    hp5.setHighPass(5, 0.7, 44100);
    hp15.setHighPass(15, 0.775, 44100);
    const double outputGain = std::exp(6 * 0.1151292546497);
    for (int i = 0; i < 300; ++i)
    {
      ASSERT_EQ(t.lastBlock()[i].gain, 1.0);
      const double d = offsetOf(i);
      double x = b.in[0][i] - d;
      double dry = b.in[0][i];
      if (oversampling == 1)
      {
        // Each base-rate sample becomes two at the double rate, the value and then a zero; the
        // factor 2 makes up for the level lost to the zero. Only the first downsampled result is
        // kept, but the second call is still needed to move both histories on. The dry signal is
        // delayed to line up with this path.
        x = down.process(2.0 * up.process(x));
        down.process(2.0 * up.process(0.0));
        dry = delay.step(dry);
      }
      const double wet = hp15.process(reference::referenceSaturate(hp5.process(x)));
      // Written out in full for a mix of 1, since 1.001 - 1.0 is not the same double as 0.001 and
      // a shortened formula could differ in the last bits.
      const double expected = (1.0 * (wet * outputGain) + (1.001 - 1.0) * dry) + d;
      ASSERT_EQ(bitsOf(b.out[0][i]), bitsOf(expected)) << "frame " << i;
    }
  }
}

TEST(ReferenceTovrel, SameBufferForInputAndOutputGivesTheSameResult)
{
  ReferenceTovrel::Params p;
  p.threshold = -22;
  p.mix = 60;
  p.oversampling = 1;
  ReferenceTovrel separate, inPlace;
  separate.setParams(p);
  inPlace.setParams(p);
  std::mt19937_64 rng(12);
  Block a(256);
  a.fillMain(rng, 0.9);
  Block b = a;
  run(separate, a);
  const std::array<const double*, 4> inputs = {b.in[0].data(), b.in[1].data(), b.in[2].data(),
                                               b.in[3].data()};
  const std::array<double*, 2> overInputs = {b.in[0].data(), b.in[1].data()};
  // Called directly because run() would connect the separate output vectors. Each frame's inputs
  // must be read before its outputs overwrite them, and the delayed dry signal must come from
  // stored samples, not from the buffer.
  inPlace.processBlock(inputs.data(), overInputs.data(), 256, 48000);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(bitsOf(b.in[ch][i]), bitsOf(a.out[ch][i])) << "frame " << i;
}

} // namespace
