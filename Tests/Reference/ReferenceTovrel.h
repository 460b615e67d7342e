#pragma once

#include "ReferenceDetector.h"
#include "ReferenceDryDelay.h"
#include "ReferenceGainComputer.h"
#include "ReferenceHalfBand.h"
#include "ReferenceHighPass.h"
#include "ReferenceSaturate.h"
#include "ReferenceVu.h"

#include <cmath>
#include <functional>
#include <vector>

namespace reference
{

// The plug-in's block routine, parameter reaction and reset written out plainly, sample by sample,
// on its own copies of the processing stages, so that tests can compare the plug-in's output with
// it bit for bit. It starts as an instance right after the host's initialisation: every parameter
// at its default, every processing state as built. Single-threaded: a change that the main thread
// makes during a block is modelled by the per-sample hook of processBlock.
class ReferenceTovrel
{
public:
  // Plain parameter values as the framework hands them to the reaction: already inside their
  // ranges, switches already whole numbers.
  struct Params
  {
    double threshold = 10; // dB
    double attack = 10;    // ms
    double release = 100;  // ms
    double ratio = 4;
    double mix = 100;  // %
    double output = 0; // dB
    int sidechain = 0; // "External Sidechain"
    int bypass = 1;    // 1 processes, 0 copies
    int oversampling = 0;
  };

  // What one processed sample computed, for diagnostics.
  struct SampleTrace
  {
    double det;    // signed mean of the detector channels
    double det2;   // after the shaping
    double gainDb; // gain computer's result
    double gain;   // linear gain applied
    double stageL; // gain stage's output, left
    double stageR; // and right
    double vuInput;
    double meter; // VU output after this sample
    bool copied;  // the output step read "Bypass" at 0 and copied the input
  };

  // Runs before each frame with the frame's index, and once more with nFrames after the last
  // frame, before the end of the block reads the switches.
  using SampleHook = std::function<void(int sample, ReferenceTovrel&)>;

  ReferenceTovrel() { setParams(Params{}); }

  // The reaction for every index in order, as initialisation and a state load run it.
  void setParams(const Params& p)
  {
    const double values[10] = {p.threshold,
                               p.attack,
                               p.release,
                               p.ratio,
                               p.mix,
                               p.output,
                               0.0,
                               static_cast<double>(p.sidechain),
                               static_cast<double>(p.bypass),
                               static_cast<double>(p.oversampling)};
    for (int index = 0; index < 10; ++index)
      setParam(index, values[index]);
  }

  // The reaction to parameter `index` with plain value v.
  void setParam(int index, double v)
  {
    switch (index)
    {
    case 0:
      mThreshold = v;
      return;
    case 1:
      mAttack = v;
      return;
    case 2:
      mRelease = v;
      return;
    case 3:
      mRatio = v;
      return;
    case 4:
      mMix = v / 100;
      return;
    case 5:
      mOutputGain = std::exp(v * 0.1151292546497); // dB to a linear factor
      return;
    default:
      break;
    }
    if (index < 7 || index > 9)
      return;                       // the meter and unknown indices change nothing
    const double n = std::trunc(v); // only 0 and 1 switch; any other value, NaN too, is ignored
    if (n != 0 && n != 1)
      return;
    const int on = n == 1 ? 1 : 0;
    if (index == 7)
      mSidechain = on;
    else if (index == 8)
      mProcessOn = on;
    else
    {
      mOversampling = on ? 2 : 0;
      mOversamplingLatency = on ? 64 : 0;
    }
  }

  // Off (the default): a non-finite state stays in the high-pass sections and the envelope, as
  // the literal formulas give. On: each such state goes back to 0 after the step that made it
  // non-finite, as the shipped classes do.
  void setRecovery(bool on)
  {
    mRecovery = on;
    mCompressor.recover = on;
    for (ReferenceHighPass* section : {&mHighPass5L, &mHighPass5R, &mHighPass15L, &mHighPass15R})
      section->recover = on;
  }
  bool recovery() const { return mRecovery; }

  // The math library's log, exp and tan that the gain computer, the linear gain and the
  // saturator call. A test may give other routines (such as the plug-in's vector ones, one value
  // at a time) to see that everything else runs as the transcription does, bit for bit. Null is
  // the math library's own.
  struct Math
  {
    double (*log)(double) = nullptr;
    double (*exp)(double) = nullptr;
    double (*tan)(double) = nullptr;
  };
  void setMath(const Math& m)
  {
    mMath = m;
    mCompressor.log = m.log;
  }

  // Reset puts back the gain computer and nothing else; the recovery choice stays.
  void reset()
  {
    mCompressor = ReferenceGainComputer{};
    mCompressor.recover = mRecovery;
    mCompressor.log = mMath.log;
  }

  // in4: main left, main right, sidechain left, sidechain right; out2: left, right. Every pointer
  // must hold nFrames samples; the sidechain pair is read only while "External Sidechain" is on.
  // nOutputsConnected matters only to the pass-through block.
  void processBlock(const double* const* in4, double* const* out2, int nFrames, double sampleRate,
                    int nOutputsConnected = 2, const SampleHook& beforeSample = {})
  {
    trace.clear();
    mHighPass5L.setHighPass(5, 0.7, sampleRate);
    mHighPass5R.setHighPass(5, 0.7, sampleRate);
    mHighPass15L.setHighPass(15, 0.775, sampleRate);
    mHighPass15R.setHighPass(15, 0.775, sampleRate);

    if (mProcessOn == 0)
    {
      for (int i = 0; i < nFrames; ++i)
      {
        if (beforeSample)
          beforeSample(i, *this);
        for (int c = 0; c < nOutputsConnected; ++c)
          out2[c][i] = in4[c][i];
      }
      if (beforeSample)
        beforeSample(nFrames > 0 ? nFrames : 0, *this);
      mLatency = 0;
      mMeterValue = 0.0;
      return;
    }

    double meter = 0.0;
    for (int i = 0; i < nFrames; ++i)
    {
      if (beforeSample)
        beforeSample(i, *this);
      meter = processSample(in4, out2, i, sampleRate);
    }
    if (beforeSample)
      beforeSample(nFrames > 0 ? nFrames : 0, *this);

    if (nFrames > 0)
      mMeterValue = meter;
    const int latencyNow = mProcessOn * mOversamplingLatency;
    if (latencyNow != mLatency)
      mLatency = latencyNow;
  }

  double meterValue() const { return mMeterValue; }
  int latency() const { return mLatency; }
  const std::vector<SampleTrace>& lastBlock() const { return trace; }
  const ReferenceGainComputer& gainComputer() const { return mCompressor; }

  // Parameter-derived values, as the reaction stores them.
  double mThreshold = 0, mAttack = 0, mRelease = 0, mRatio = 0, mMix = 0, mOutputGain = 0;
  int mSidechain = 0, mProcessOn = 0, mOversampling = 0, mOversamplingLatency = 0;

  // State the block routine carries from sample to sample and from block to block.
  bool mRecovery = false;
  Math mMath;
  double mDenormal = 1e-15;
  double mMeterValue = 0.0;
  int mLatency = 0; // the latency last reported to the host
  ReferenceGainComputer mCompressor;
  ReferenceVu mVu;
  ReferenceDryDelay mDryDelayL, mDryDelayR;
  ReferenceHalfBand mUpsampleL, mDownsampleL, mUpsampleR, mDownsampleR;
  ReferenceHighPass mHighPass5L, mHighPass5R, mHighPass15L, mHighPass15R;

private:
  double processSample(const double* const* in4, double* const* out2, int i, double fs)
  {
    // Read everything first: an output buffer may be the input buffer of the same channel.
    const double inL = in4[0][i];
    const double inR = in4[1][i];

    const double d = mDenormal;
    mDenormal = -d;
    const double inLo = inL - d;
    const double inRo = inR - d;

    double detL = inLo;
    double detR = inRo;
    if (mSidechain == 1)
    {
      detL = in4[2][i];
      detR = in4[3][i];
    }
    const double det = (detL + detR) * 0.5;

    const double r = mRatio;
    const double det2 = referenceShapeDetector(det, r);

    // The set-ups follow the gain step, so a new parameter value reaches the next sample's gain.
    const double gdB = mCompressor.computeGainDb(det2);
    mCompressor.setAttack(mAttack);
    mCompressor.setRelease(mRelease);
    mCompressor.setHold(0);
    mCompressor.setRatio(r);
    mCompressor.setThreshold((mThreshold - 10) * 1.5);
    mCompressor.setKnee(1 / r);
    const double gainLog = gdB * 0.1151292546497;
    const double g = mMath.exp ? mMath.exp(gainLog) : std::exp(gainLog);

    const int f = mOversampling;
    double xL;
    double xR;
    if (f == 2)
    {
      // Zero-stuffed 2x: the first phase carries the sample, the second a zero; 2 restores the
      // level, and only the first phase's decimated output is kept.
      const double pL = mUpsampleL.process(inLo);
      const double pR = mUpsampleR.process(inRo);
      xL = mDownsampleL.process(2 * g * pL);
      xR = mDownsampleR.process(2 * g * pR);
      const double qL = mUpsampleL.process(0.0);
      const double qR = mUpsampleR.process(0.0);
      mDownsampleL.process(2 * g * qL);
      mDownsampleR.process(2 * g * qR);
    }
    else
    {
      xL = g * inLo;
      xR = g * inRo;
    }

    const double outputGain = mOutputGain;
    const double wetL =
        mHighPass15L.process(referenceSaturate(mHighPass5L.process(xL), mMath.tan)) * outputGain;
    const double wetR =
        mHighPass15R.process(referenceSaturate(mHighPass5R.process(xR), mMath.tan)) * outputGain;

    double dryL = inL;
    double dryR = inR;
    if (f == 2)
    {
      dryL = mDryDelayL.step(inL);
      dryR = mDryDelayR.step(inR);
    }

    const double m = mMix;
    const double mixedL = m * wetL + (1.001 - m) * dryL;
    const double mixedR = m * wetR + (1.001 - m) * dryR;

    double vuInput = 0.0;
    const bool copied = mProcessOn != 1;
    if (!copied)
    {
      out2[0][i] = mixedL - mDenormal; // mDenormal is -d now, so the output carries +d
      out2[1][i] = mixedR - mDenormal;
      vuInput = g;
    }
    else
    {
      out2[0][i] = inL;
      out2[1][i] = inR;
    }

    const double meter = mVu.Process(vuInput, fs);
    trace.push_back({det, det2, gdB, g, xL, xR, vuInput, meter, copied});
    return meter;
  }

  std::vector<SampleTrace> trace;
};

} // namespace reference
