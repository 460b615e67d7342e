#pragma once

#include "envFollower.h"

#include <cmath>

// Gain computer on top of the envelope follower: level in dB from the envelope, gain in dB from a
// threshold, a ratio and a soft knee whose width is kneeFactor times the threshold's depth below
// 0 dB. Plain numeric state; copyable as a value, and reset by assigning a new object.
class compressor : public envFollower
{
public:
  // Gives the state of a fresh gain computer: 5 ms / 50 ms at 44 100 Hz, ratio 4, 0 dB, hard
  // knee. Main thread.
  compressor() = default;

  // Gain step on x, then x scaled by the gain: the sample is detector and signal at once. Audio
  // thread.
  double process(double x) override;

  // Envelope step on x and the gain for the new level; stores and returns the gain in dB. A NaN
  // or infinite x gives 0 dB and leaves the envelope at 0 (see envFollower::process), so the
  // gain computer compresses again from the next finite sample. Audio thread.
  double computeGainDb(double x);

  // Attack time in ms; the coefficient is recomputed on every call. Audio thread.
  void setAttack(double ms);
  // Release time in ms; the coefficient is recomputed on every call. Audio thread.
  void setRelease(double ms);
  // The coefficient that setAttack and setRelease store for ms at rate: 0.01^(1 / (ms rate /
  // 1000)), which closes 99 % of the distance to a constant input in ms. A caller that keeps it
  // for unchanged arguments stores the same bits without the pow call. Any thread.
  static double timeCoefficient(double ms, double rate);
  // Hold time in ms. Audio thread.
  void setHold(double ms);
  // Ratio; the knee is derived anew only when the value changes. Audio thread.
  void setRatio(double r);
  // Threshold in dB; the knee is derived anew only when the value changes. Audio thread.
  void setThreshold(double t);
  // Knee width per dB of threshold below 0 dB; derived anew only when it changes. Audio thread.
  void setKnee(double f);

  // The gain step's computation after the envelope: the gain in dB for a level in dB at this
  // ratio, threshold and knee; slope gets 1 - 1/ratio, scaled by the depth into the knee inside
  // it. computeGainDb is the envelope step, the level and this. Any thread, on its own values.
  static double gainForLevel(double level, double ratio, double thresholdDb, double kneeWidth,
                             double kneeLow, double kneeHigh, double& slope);

  double gainDb = 0.0;
  double kneeFactor = 0.0;
  double ratio = 4.0;
  double thresholdDb = 0.0;
  double kneeWidth = -0.0; // -thresholdDb * kneeFactor for the initial 0 and 0
  double kneeLow = 0.0;
  double kneeHigh = 0.0;
  double slope = 0.75; // 1 - 1/ratio; a step inside the knee leaves its scaled value here

private:
  void deriveKnee();
};

inline double compressor::gainForLevel(double level, double ratio, double thresholdDb,
                                       double kneeWidth, double kneeLow, double kneeHigh,
                                       double& slope)
{
  slope = 1 - 1 / ratio;
  double g;
  if (kneeWidth > 0 && kneeLow < level && level < kneeHigh)
  {
    // Quadratic knee: -(1 - 1/ratio) * (level - kneeLow)^2 / (2 * kneeWidth).
    slope = slope * ((level - kneeLow) / kneeWidth * 0.5);
    g = slope * (kneeLow - level);
  }
  else
  {
    g = slope * (thresholdDb - level);
    if (!(g < 0)) // no boost, and 0 * infinity at ratio 1 and a zero envelope counts as 0 dB
      g = 0;
  }
  return g;
}

inline double compressor::computeGainDb(double x)
{
  envFollower::process(x); // the follower's own step, not the override
  const double level = std::log(std::fabs(envelope)) * 8.685889638065037;
  gainDb = gainForLevel(level, ratio, thresholdDb, kneeWidth, kneeLow, kneeHigh, slope);
  return gainDb;
}

inline void compressor::setHold(double ms)
{
  holdSamples = holdLength(ms, sampleRate);
}

inline void compressor::setRatio(double r)
{
  if (r != ratio) // a NaN always differs
  {
    ratio = r;
    deriveKnee();
  }
}

inline void compressor::setThreshold(double t)
{
  if (t != thresholdDb)
  {
    thresholdDb = t;
    deriveKnee();
  }
}

inline void compressor::setKnee(double f)
{
  if (f != kneeFactor)
  {
    kneeFactor = f;
    deriveKnee();
  }
}

inline void compressor::deriveKnee()
{
  kneeWidth = -thresholdDb * kneeFactor;
  const double h = kneeWidth * 0.5;
  kneeLow = thresholdDb - h;
  kneeHigh = h + thresholdDb;
  slope = 1 - 1 / ratio;
}
