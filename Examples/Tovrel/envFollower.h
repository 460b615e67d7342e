#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Peak envelope follower: tracks the magnitude of its input with separate attack and release
// smoothing and an optional hold after the last rise. Times count samples of its own sampleRate.
// Plain numeric state, advanced one sample at a time; copyable as a value.
class envFollower
{
public:
  // Re-times the follower and clears the envelope and hold count. The leading integer is part of
  // the call's signature only and has no effect. Owner's thread (the plug-in does not call it).
  virtual void init(int, double attackMs, double releaseMs, double holdMs, double sampleRate);

  // One envelope step on x; returns the new envelope. An envelope that is no longer finite after
  // the step (a NaN or infinite x) is set back to 0, its value after construction, so that the
  // follower tracks again from the next finite sample. Audio thread.
  virtual double process(double x);

  // The envelope step without a hold and without the reset: e moves toward the magnitude a with
  // the attack coefficient when a rises above e (a NaN never does), else with the release
  // coefficient. process makes the same move, then holds and resets. Any thread.
  static double riseOrFall(double e, double a, double attack, double release);
  // e, or 0 (the envelope after construction) when e is no longer finite: process's reset, after
  // which the follower tracks again from the next finite sample. Any thread.
  static double recovered(double e);

  double attackCoef = 0.9793314582608171;  // 5 ms at 44 100 Hz
  double releaseCoef = 0.9979136668688285; // 50 ms at 44 100 Hz
  double envelope = 0.0;
  double sampleRate = 44100.0;
  std::int32_t holdCounter = 0;
  std::int32_t holdSamples = 0;

protected:
  // ms / 1000 * rate truncated toward zero. Lengths beyond the int range saturate and a NaN gives
  // no hold, so that no argument makes the conversion undefined.
  static std::int32_t holdLength(double ms, double rate);
};

inline double envFollower::process(double x)
{
  const double a = std::fabs(x);
  if (a > envelope) // a NaN is never a rise
  {
    envelope = (envelope - a) * attackCoef + a;
    holdCounter = 0;
  }
  else if (holdCounter < holdSamples)
  {
    ++holdCounter;
  }
  else
  {
    envelope = (envelope - a) * releaseCoef + a;
  }
  envelope = recovered(envelope);
  return envelope;
}

inline double envFollower::recovered(double e)
{
  // Only a non-finite envelope takes this branch, so finite arithmetic runs exactly as written.
  if (!std::isfinite(e))
    return 0.0;
  return e;
}

inline double envFollower::riseOrFall(double e, double a, double attack, double release)
{
  // The move the comparison picks. Written as a choice between the two finished moves, it
  // compiles to a branch, which the processor predicts well (an envelope rises in short runs at
  // the waveform's peaks and falls between): the recursion from one step to the next is then
  // the move alone, not the comparison and a selection ahead of it.
  const double d = e - a;
  const double rise = d * attack + a;
  const double fall = d * release + a;
  return a > e ? rise : fall;
}

inline std::int32_t envFollower::holdLength(double ms, double rate)
{
  using limits = std::numeric_limits<std::int32_t>;
  const double samples = ms / 1000.0 * rate;
  if (std::isnan(samples))
    return 0;
  if (samples >= static_cast<double>(limits::max()))
    return limits::max();
  if (samples <= static_cast<double>(limits::min()))
    return limits::min();
  return static_cast<std::int32_t>(samples);
}
