/*
 * Checks the plain gain computer against figures that can be worked out on paper, then against the
 * shipped compressor. The paper tests mostly write the envelope directly and feed the same
 * magnitude in, so the follower stays put and the gain curve can be read at a chosen level. The
 * last test gives both objects one random stream and the same setter calls; bitsOf makes that
 * comparison exact, so even regrouped arithmetic can fail it.
 */
#include "ReferenceGainComputer.h"
#include "ReferenceBits.h"
#include "compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using reference::bitsOf;
using reference::ReferenceGainComputer;

namespace
{

// Envelope that sits exactly at `levelDb`: fed its own magnitude, the follower keeps it.
double envelopeAt(double levelDb)
{
  // The constant is 20 / ln 10, so this inverts log(envelope) * 8.685889638065037: -20 dB gives
  // 0.1.
  return std::exp(levelDb / 8.685889638065037);
}

TEST(ReferenceGainComputer, FreshStateMatchesItsTimeFormulas)
{
  const ReferenceGainComputer fresh;
  // A coefficient of 0.01^(1/n) leaves 1% of a step after n samples; 5 ms at 44100 Hz is n =
  // 220.5.
  EXPECT_EQ(bitsOf(fresh.attackCoef), bitsOf(std::pow(0.01, 1 / (5 * 44100 * 0.001))));
  EXPECT_EQ(bitsOf(fresh.releaseCoef), bitsOf(std::pow(0.01, 1 / (50 * 44100 * 0.001))));
  EXPECT_EQ(bitsOf(fresh.kneeWidth), bitsOf(-0.0));
  EXPECT_EQ(fresh.slope, 0.75);
}

TEST(ReferenceGainComputer, FirstStepOnFullScaleStaysBelowTheThreshold)
{
  ReferenceGainComputer gc;
  EXPECT_EQ(gc.computeGainDb(1.0), 0.0);
  // One attack step from 0 covers 1 - 0.01^(1/220.5) = 0.0206685 of the way to 1.0, still far
  // below the 0 dB threshold.
  EXPECT_NEAR(gc.envelope, 0.0206685, 1e-7);
  EXPECT_NEAR(std::log(gc.envelope) * 8.685889638065037, -33.69, 0.01);
}

TEST(ReferenceGainComputer, SoftKneeFollowsTheWorkedFigures)
{
  ReferenceGainComputer gc;
  gc.setRatio(4);
  gc.setThreshold(-40);
  gc.setKnee(0.25);
  // The width is the threshold's magnitude times the factor, 40 * 0.25 = 10 dB, centred on -40.
  EXPECT_EQ(gc.kneeWidth, 10);
  EXPECT_EQ(gc.kneeLow, -45);
  EXPECT_EQ(gc.kneeHigh, -35);

  // Above the knee each dB over the threshold costs 0.75 dB: -30 gives 10 * 0.75 = 7.5. Inside it
  // the cost is 0.75 * d^2 / 20, with d counted from -45: -42 gives 0.75 * 9 / 20 = 0.3375. Both
  // forms meet at -35 with 3.75.
  const double figures[][2] = {{-60, 0},     {-45, 0},    {-42, -0.3375}, {-40, -0.9375},
                               {-35, -3.75}, {-30, -7.5}, {-20, -15}};
  for (const auto& f : figures)
  {
    // One object serves the whole sweep, so a slope scaled inside the knee must not leak into the
    // next level.
    gc.envelope = envelopeAt(f[0]);
    EXPECT_NEAR(gc.computeGainDb(gc.envelope), f[1], 1e-9) << "level " << f[0];
  }
}

TEST(ReferenceGainComputer, HardKneeCasesGiveNoBoostAndNoNaN)
{
  // Threshold 0 dB: hard knee whatever the factor.
  ReferenceGainComputer hard;
  hard.setKnee(0.5);
  EXPECT_LE(hard.kneeWidth, 0);
  hard.envelope = envelopeAt(6);
  EXPECT_NEAR(hard.computeGainDb(hard.envelope), -4.5, 1e-9);

  // Ratio 1 with a zero envelope: 0 times minus infinity counts as 0 dB.
  ReferenceGainComputer unity;
  unity.setRatio(1);
  unity.setThreshold(-30);
  // Comparing bits also rejects -0.0, which a plain comparison would accept.
  EXPECT_EQ(bitsOf(unity.computeGainDb(0.0)), bitsOf(0.0));

  // A NaN input poisons the envelope; the gain stays at 0 dB.
  ReferenceGainComputer poisoned;
  poisoned.computeGainDb(5.0);
  poisoned.computeGainDb(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(poisoned.envelope));
  EXPECT_EQ(poisoned.computeGainDb(5.0), 0.0);
}

TEST(ReferenceGainComputer, EqualMagnitudeIsNoRiseAndHoldDelaysTheRelease)
{
  ReferenceGainComputer gc;
  gc.envelope = 0.25;
  gc.computeGainDb(-0.25);
  EXPECT_EQ(gc.envelope, 0.25);

  gc.holdSamples = 3;
  gc.computeGainDb(0.9);
  const double risen = gc.envelope;
  for (int i = 0; i < 3; ++i)
  {
    // Three quieter samples use up the hold; the fourth, after the loop, starts the release.
    gc.computeGainDb(0.0);
    EXPECT_EQ(gc.envelope, risen);
  }
  gc.computeGainDb(0.0);
  EXPECT_LT(gc.envelope, risen);
}

TEST(ReferenceGainComputer, UnchangedSettersLeaveTheKneeAlone)
{
  ReferenceGainComputer gc;
  gc.setThreshold(-30);
  gc.setKnee(0.25);
  // The knee is 30 * 0.25 = 7.5 dB wide, from -33.75 to -26.25, so -31 lies inside it.
  gc.envelope = envelopeAt(-31);
  gc.computeGainDb(gc.envelope); // inside the knee: the slope member is scaled
  const double scaled = gc.slope;
  EXPECT_NE(scaled, 0.75);
  // Repeating a value must not recompute the slope, which would return to 0.75. The block routine
  // repeats its setters after each sample, so this decides what state is left behind.
  gc.setRatio(4);
  gc.setThreshold(-30);
  gc.setKnee(0.25);
  EXPECT_EQ(gc.slope, scaled);
}

// Every member of the two objects, bit for bit.
void expectSameState(const ReferenceGainComputer& ref, const compressor& shipped)
{
  EXPECT_EQ(bitsOf(ref.attackCoef), bitsOf(shipped.attackCoef));
  EXPECT_EQ(bitsOf(ref.releaseCoef), bitsOf(shipped.releaseCoef));
  EXPECT_EQ(bitsOf(ref.envelope), bitsOf(shipped.envelope));
  EXPECT_EQ(bitsOf(ref.sampleRate), bitsOf(shipped.sampleRate));
  EXPECT_EQ(ref.holdCounter, shipped.holdCounter);
  EXPECT_EQ(ref.holdSamples, shipped.holdSamples);
  EXPECT_EQ(bitsOf(ref.gainDb), bitsOf(shipped.gainDb));
  EXPECT_EQ(bitsOf(ref.kneeFactor), bitsOf(shipped.kneeFactor));
  EXPECT_EQ(bitsOf(ref.ratio), bitsOf(shipped.ratio));
  EXPECT_EQ(bitsOf(ref.thresholdDb), bitsOf(shipped.thresholdDb));
  EXPECT_EQ(bitsOf(ref.kneeWidth), bitsOf(shipped.kneeWidth));
  EXPECT_EQ(bitsOf(ref.kneeLow), bitsOf(shipped.kneeLow));
  EXPECT_EQ(bitsOf(ref.kneeHigh), bitsOf(shipped.kneeHigh));
  EXPECT_EQ(bitsOf(ref.slope), bitsOf(shipped.slope));
}

TEST(ReferenceGainComputer, AgreesWithTheShippedCompressorBitForBit)
{
  ReferenceGainComputer ref;
  compressor shipped;
  expectSameState(ref, shipped);

  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> detector(-200.0, 200.0);
  std::uniform_real_distribution<double> threshold(-30.0, 10.0);
  std::uniform_real_distribution<double> attack(0.02, 200.0);
  std::uniform_real_distribution<double> release(25.0, 500.0);
  std::uniform_real_distribution<double> ratio(1.0, 20.0);
  std::uniform_real_distribution<double> scale(-12.0, 1.0);
  double t = 10, a = 10, r = 100, q = 4;
  int mismatches = 0;
  // The envelope is recursive, so one difference would spread to later samples; the loop ends at
  // the first.
  for (int i = 0; i < 20000 && mismatches == 0; ++i)
  {
    if (i % 500 == 0) // a parameter move now and then, as the host's automation would make
    {
      t = threshold(rng);
      a = attack(rng);
      r = release(rng);
      q = ratio(rng);
    }
    // Detector values over many decades, so that the level crosses the knee in both directions.
    const double x = detector(rng) * std::pow(10.0, scale(rng));
    // The gain comes before the setters, so newly drawn parameters first act on the next sample.
    const double gr = ref.computeGainDb(x);
    const double gs = shipped.computeGainDb(x);
    if (bitsOf(gr) != bitsOf(gs))
      ++mismatches;
    EXPECT_EQ(bitsOf(gr), bitsOf(gs)) << "sample " << i << ", x " << x;
    // The block routine's set-ups, in its order and with its arguments.
    ref.setAttack(a);
    shipped.setAttack(a);
    ref.setRelease(r);
    shipped.setRelease(r);
    ref.setHold(0);
    shipped.setHold(0);
    ref.setRatio(q);
    shipped.setRatio(q);
    // Draws of t from -30 to 10 become thresholds from -60 to 0 dB; t = -10 gives -30, and q = 4
    // then makes the knee 7.5 dB wide.
    ref.setThreshold((t - 10) * 1.5);
    shipped.setThreshold((t - 10) * 1.5);
    ref.setKnee(1 / q);
    shipped.setKnee(1 / q);
  }
  expectSameState(ref, shipped);
}

} // namespace
