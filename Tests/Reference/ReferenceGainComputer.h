#pragma once

#include <cmath>
#include <cstdint>

namespace reference
{

// Peak envelope follower and soft-knee gain computer in one plain class, with the values of a
// freshly built gain computer: 5 ms attack and 50 ms release at 44 100 Hz, ratio 4, 0 dB, hard
// knee. With `recover` set, an envelope that is not finite after the envelope step goes back to
// 0, as the shipped gain computer does; by default a NaN envelope stays, as the formulas give.
class ReferenceGainComputer
{
public:
  // Envelope step on x, then the gain in dB for the new envelope level.
  double computeGainDb(double x)
  {
    const double a = std::fabs(x);
    if (a > envelope)
    {
      envelope = (envelope - a) * attackCoef + a;
      holdCounter = 0;
    }
    else if (holdCounter < holdSamples)
    {
      holdCounter = holdCounter + 1;
    }
    else
    {
      envelope = (envelope - a) * releaseCoef + a;
    }
    if (recover && !std::isfinite(envelope))
      envelope = 0;

    const double e = std::fabs(envelope);
    const double level = (log ? log(e) : std::log(e)) * 8.685889638065037;
    slope = 1 - 1 / ratio;
    double g;
    if (kneeWidth > 0 && kneeLow < level && level < kneeHigh)
    {
      // Inside the knee the slope is scaled by the depth into it: a parabola in level.
      slope = slope * ((level - kneeLow) / kneeWidth * 0.5);
      g = slope * (kneeLow - level);
    }
    else
    {
      g = slope * (thresholdDb - level);
      if (!(g < 0)) // never a boost; a NaN counts as 0 dB
        g = 0;
    }
    gainDb = g;
    return g;
  }

  // Coefficient that closes 99 % of the distance in ms milliseconds of the 44 100 Hz clock.
  void setAttack(double ms) { attackCoef = std::pow(0.01, 1 / (ms * sampleRate * 0.001)); }
  void setRelease(double ms) { releaseCoef = std::pow(0.01, 1 / (ms * sampleRate * 0.001)); }
  // The block routine passes 0 only.
  void setHold(double ms) { holdSamples = static_cast<std::int32_t>(ms / 1000 * sampleRate); }

  void setRatio(double r)
  {
    if (r != ratio)
    {
      ratio = r;
      deriveKnee();
    }
  }

  void setThreshold(double t)
  {
    if (t != thresholdDb)
    {
      thresholdDb = t;
      deriveKnee();
    }
  }

  void setKnee(double f)
  {
    if (f != kneeFactor)
    {
      kneeFactor = f;
      deriveKnee();
    }
  }

  void deriveKnee()
  {
    kneeWidth = -thresholdDb * kneeFactor;
    const double h = kneeWidth * 0.5;
    kneeLow = thresholdDb - h;
    kneeHigh = h + thresholdDb;
    slope = 1 - 1 / ratio;
  }

  double attackCoef = 0.9793314582608171;
  double releaseCoef = 0.9979136668688285;
  double envelope = 0;
  double sampleRate = 44100;
  std::int32_t holdCounter = 0;
  std::int32_t holdSamples = 0;
  double gainDb = 0;
  double kneeFactor = 0;
  double ratio = 4;
  double thresholdDb = 0;
  double kneeWidth = -0.0;
  double kneeLow = 0;
  double kneeHigh = 0;
  double slope = 0.75;
  bool recover = false;
  double (*log)(double) = nullptr; // the math library's unless a caller gives another
};

} // namespace reference
