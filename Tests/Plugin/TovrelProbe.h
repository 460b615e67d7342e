#pragma once

// The tests' window on Tovrel's members (the class names this probe its friend).

#include "Tovrel.h"

#include <atomic>
#include <cstdint>

class TovrelProbe
{
public:
  explicit TovrelProbe(Tovrel& plug) : p(plug) {}

  // The parameter-derived members, in declaration order.
  struct Derived
  {
    double threshold, attack, release, ratio, mix, outputGain;
    int sidechain, processOn, oversampling, oversamplingLatency;
    bool operator==(const Derived&) const = default;
  };

  Derived derived() const
  {
    return {p.mThreshold.load(),    p.mAttack.load(),
            p.mRelease.load(),      p.mRatio.load(),
            p.mMix.load(),          p.mOutputGain.load(),
            p.mSidechain.load(),    p.mProcessOn.load(),
            p.mOversampling.load(), p.mOversamplingLatency.load()};
  }

  // The count of stores that the block routine checks every sample before reading the members.
  std::uint64_t paramChanges() const { return p.mParamChanges.load(); }

  double denormal() const { return p.mDenormal; }
  double meterValue() const { return p.mMeterValue.load(); }
  void setMeterValue(double v) { p.mMeterValue.store(v); }
  double meterSent() const { return p.mMeterSent; }

  const compressor& gainComputer() const { return p.mCompressor; }
  const VUClass& vu() const { return p.mVu; }
  const maxiDelayline& dryDelay(int c) const { return c == 0 ? p.mDryDelayL : p.mDryDelayR; }
  // 0 up L, 1 down L, 2 up R, 3 down R
  const OSAA& halfBand(int i) const
  {
    const OSAA* all[] = {&p.mUpsampleL, &p.mDownsampleL, &p.mUpsampleR, &p.mDownsampleR};
    return *all[i];
  }
  // 0 5 Hz L, 1 5 Hz R, 2 15 Hz L, 3 15 Hz R
  const svFilter& highPass(int i) const
  {
    const svFilter* all[] = {&p.mHighPass5L, &p.mHighPass5R, &p.mHighPass15L, &p.mHighPass15R};
    return *all[i];
  }

private:
  Tovrel& p;
};
