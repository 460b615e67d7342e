// The block routine's processed samples, a chunk at a time, in passes. Each pass keeps every
// stage's own order of operations, and a stage of one sample hands values only to later stages
// of the same sample and to the same stage of the next sample, so running a stage over the
// chunk before the next stage changes no result. The passes let the half-band filters run in
// batches, the math library's log, exp and tan run over the whole chunk in vector registers
// (VectorMath.h: within a few units in the last place of the scalar calls), and the serial
// recursions (the envelope, the high-pass sections, the meter) run in tight loops.

#include "Tovrel.h"

#include "DetectorBatch.h"
#include "GainBatch.h"
#include "VectorMath.h"
#include "WetChain.h"
#include "saturate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

double TimeCoefficient(double ms, double rate)
{
  return compressor::timeCoefficient(ms, rate);
}

} // namespace

double Tovrel::ProcessChunk(double** inputs, double** outputs, int start, int n,
                            double vuCoefficient)
{
  DetectChunk(inputs, start, n);
  GainChunk(n);
  GainStageChunk(inputs, start, n);
  return WetChunk(inputs, outputs, start, n, vuCoefficient);
}

void Tovrel::DetectChunk(double** inputs, int start, int n)
{
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  w.runs[0] = {
      0, c.attackCoef, c.releaseCoef, {c.ratio, c.thresholdDb, c.kneeWidth, c.kneeLow, c.kneeHigh}};
  w.runCount = 1;
  w.lastSampleDerivedKnee = false;

  // Every sample reads the nine members in the routine's order, where the count of their stores
  // changed since the last reads; a sample that sees the count unchanged takes the values the
  // last reads gave. That is an outcome of reading them all: the reads are relaxed, and an
  // unchanged count orders no store before this sample that was not ordered before the last
  // reads. A changed count (acquire) is followed by reads that see at least the stores it counts.
  std::uint64_t count = mParamChanges.load(std::memory_order_acquire);
  for (int i = 0; i < n;)
  {
    const double sidechain = mSidechain.load(kRelaxed) == 1 ? 1.0 : 0.0;
    const SetUpInputs in{mRatio.load(kRelaxed), mAttack.load(kRelaxed), mRelease.load(kRelaxed),
                         mThreshold.load(kRelaxed)};
    const int oversampling = mOversampling.load(kRelaxed);
    const double outputGain = mOutputGain.load(kRelaxed);
    const double mix = mMix.load(kRelaxed);
    const int processOn = mProcessOn.load(kRelaxed);
    int end = i + 1;
    std::uint64_t seen = count;
    while (end < n && (seen = mParamChanges.load(std::memory_order_acquire)) == count)
      ++end;
    std::fill(w.sidechain + i, w.sidechain + end, sidechain);
    std::fill(w.ratio + i, w.ratio + end, in.ratio);
    std::fill(w.oversampling + i, w.oversampling + end, oversampling);
    std::fill(w.outputGain + i, w.outputGain + end, outputGain);
    std::fill(w.mix + i, w.mix + end, mix);
    std::fill(w.processOn + i, w.processOn + end, processOn);
    // The set-ups follow each sample's gain step, so a new value reaches the next sample's gain.
    // Values with the bits of the last set-ups' give the same set-ups, which are then left out;
    // once they are left out, so are they for the rest of these samples.
    for (int k = i; k < end && !in.sameAs(mLastSetUp); ++k)
      SetUpAfter(k, n, in);
    count = seen;
    i = end;
  }

  // The offset (its sign flips every sample), the detector and its shaping. Every input is read
  // here, before any output is written: the host may pass one buffer for both.
  const double d0 = mDenormal;
  w.offset = d0;
  const detector::Inputs in{inputs[0] + start,
                            inputs[1] + start,
                            inputs[2] + start,
                            inputs[3] + start,
                            w.sidechain,
                            w.ratio,
                            d0};
  detector::run(in, mShapeDecay, kShapeSteps, w.inLo, w.inRo, w.detector, n, mIsa);
  if (n <= 0)
    return;
  mDenormal = n % 2 == 0 ? d0 : -d0;
  c.holdSamples = 0; // what setHold(0) stores
  EnvelopeChunk(n);
}

void Tovrel::SetUpAfter(int i, int n, const SetUpInputs& in)
{
  // The time coefficients are what setAttack and setRelease would store.
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  const double rate = c.sampleRate;
  c.attackCoef = mAttackCoefficient(in.attack, rate, TimeCoefficient);
  c.releaseCoef = mReleaseCoefficient(in.release, rate, TimeCoefficient);
  const double threshold = (in.threshold - 10) * 1.5;
  const double kneeFactor = 1 / in.ratio;
  // The setters derive the knee only when a value differs (a NaN always does).
  const bool derives =
      in.ratio != c.ratio || threshold != c.thresholdDb || kneeFactor != c.kneeFactor;
  c.setRatio(in.ratio);
  c.setThreshold(threshold);
  c.setKnee(kneeFactor);
  w.lastSampleDerivedKnee = derives && i == n - 1;
  mLastSetUp = in;
  mLastSetUp.valid = true;
  // From the next sample on.
  TovrelWorkspace::Run& last = w.runs[w.runCount - 1];
  const TovrelWorkspace::Run next{i + 1,
                                  c.attackCoef,
                                  c.releaseCoef,
                                  {c.ratio, c.thresholdDb, c.kneeWidth, c.kneeLow, c.kneeHigh}};
  if (last.start == i + 1)
    last = next;
  else
    w.runs[w.runCount++] = next;
}

void Tovrel::EnvelopeChunk(int n)
{
  // The envelope moves toward each sample's detector magnitude with the coefficients of the
  // sample's run.
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  for (int run = 0; run < w.runCount; ++run)
  {
    const TovrelWorkspace::Run& r = w.runs[run];
    const int end = run + 1 < w.runCount ? w.runs[run + 1].start : n;
    if (c.holdSamples == 0 && c.holdCounter == 0)
    {
      // Without a hold, as the set-ups leave the follower, the step is one of two one-pole moves.
      double e = c.envelope;
      for (int i = r.start; i < end; ++i)
      {
        e = envFollower::recovered(envFollower::riseOrFall(e, w.detector[i], r.attack, r.release));
        w.level[i] = e;
      }
      c.envelope = e;
    }
    else
    {
      // A hold that came from elsewhere: the follower's own step.
      const double attack = c.attackCoef;
      const double release = c.releaseCoef;
      c.attackCoef = r.attack;
      c.releaseCoef = r.release;
      for (int i = r.start; i < end; ++i)
      {
        w.level[i] = c.envFollower::process(w.detector[i]);
        c.holdSamples = 0;
      }
      c.attackCoef = attack;
      c.releaseCoef = release;
    }
  }
}

void Tovrel::GainChunk(int n)
{
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  for (int i = 0; i < n; ++i)
    w.level[i] = std::fabs(w.level[i]);
  vectormath::log(w.level, w.level, n, mIsa);
  double slope = c.slope;
  for (int run = 0; run < w.runCount; ++run)
  {
    const TovrelWorkspace::Run& r = w.runs[run];
    const int end = run + 1 < w.runCount ? w.runs[run + 1].start : n;
    gainbatch::gains(w.level + r.start, w.gain + r.start, end - r.start, r.knee, slope, mIsa);
  }
  if (n > 0)
  {
    c.gainDb = w.gain[n - 1];
    if (!w.lastSampleDerivedKnee) // else the set-ups after the last gain step left it
      c.slope = slope;
  }
  for (int i = 0; i < n; ++i)
    w.gain[i] *= kDbToLog;
  vectormath::exp(w.gain, w.gain, n, mIsa);
}

void Tovrel::GainStageChunk(double** inputs, int start, int n)
{
  TovrelWorkspace& w = mWork;
  int from = 0;
  while (from < n)
  {
    const bool oversampled = w.oversampling[from] == 2;
    int to = from + 1;
    while (to < n && (w.oversampling[to] == 2) == oversampled)
      ++to;
    if (oversampled)
    {
      OversampleRun(inputs, start, from, to - from);
    }
    else
    {
      // The dry path takes the inputs without the offset.
      const double* inL = inputs[0] + start;
      const double* inR = inputs[1] + start;
      for (int i = from; i < to; ++i)
      {
        w.xL[i] = w.gain[i] * w.inLo[i];
        w.xR[i] = w.gain[i] * w.inRo[i];
        w.dryL[i] = inL[i];
        w.dryR[i] = inR[i];
      }
    }
    from = to;
  }
}

void Tovrel::OversampleRun(double** inputs, int start, int from, int n)
{
  // Zero-stuffed 2x: the first phase carries the sample, the second a zero; the factor 2
  // restores the level, and only the first phase's decimated output is kept. Each filter gets
  // its calls in the order the per-sample routine makes them; the filters share nothing.
  TovrelWorkspace& w = mWork;
  const double* g = w.gain + from;
  struct Channel
  {
    OSAA& up;
    OSAA& down;
    maxiDelayline& dry;
    const double* in;
    const double* raw;
    double* x;
    double* dryOut;
  };
  const Channel channels[2] = {{mUpsampleL, mDownsampleL, mDryDelayL, w.inLo + from,
                                inputs[0] + start + from, w.xL + from, w.dryL + from},
                               {mUpsampleR, mDownsampleR, mDryDelayR, w.inRo + from,
                                inputs[1] + start + from, w.xR + from, w.dryR + from}};
  for (const Channel& c : channels)
  {
    halfband::upsample(c.up, c.in, w.upFirst, w.upSecond, n, w.halfBand, mIsa);
    for (int i = 0; i < n; ++i)
    {
      w.downFirst[i] = 2 * g[i] * w.upFirst[i];
      w.downSecond[i] = 2 * g[i] * w.upSecond[i];
    }
    halfband::decimate(c.down, w.downFirst, w.downSecond, c.x, n, w.halfBand, mIsa);
    // The dry path takes the inputs without the offset, delayed like the wet path.
    for (int i = 0; i < n; ++i)
      c.dryOut[i] = c.dry.dl(c.raw[i], tovrel::kOversamplingLatency);
  }
}

namespace
{

bool Finite(const svFilter& f)
{
  return std::isfinite(f.ic1eq) && std::isfinite(f.ic2eq);
}

wetchain::Chunk WetInputs(TovrelWorkspace& w, double** inputs, double** outputs, int start)
{
  return {w.xL,
          w.xR,
          w.dryL,
          w.dryR,
          w.outputGain,
          w.mix,
          w.gain,
          w.processOn,
          w.offset,
          inputs[0] + start,
          inputs[1] + start,
          outputs[0] + start,
          outputs[1] + start,
          w.u,
          w.tanU,
          w.wetL,
          w.wetR};
}

} // namespace

double Tovrel::WetChunk(double** inputs, double** outputs, int start, int n, double vuCoefficient)
{
  const svFilter saved[4] = {mHighPass5L, mHighPass5R, mHighPass15L, mHighPass15R};
  const VUClass savedVu = mVu;
  double meter = WetRun(inputs, outputs, start, n, vuCoefficient);
  if (!Finite(mHighPass5L) || !Finite(mHighPass5R) || !Finite(mHighPass15L) ||
      !Finite(mHighPass15R))
  {
    mHighPass5L = saved[0];
    mHighPass5R = saved[1];
    mHighPass15L = saved[2];
    mHighPass15R = saved[3];
    mVu = savedVu;
    meter = WetRunChecked(inputs, outputs, start, n, vuCoefficient);
  }
  return meter;
}

double Tovrel::WetRun(double** inputs, double** outputs, int start, int n, double vuCoefficient)
{
  return wetchain::run(WetInputs(mWork, inputs, outputs, start),
                       {mHighPass5L, mHighPass5R, mHighPass15L, mHighPass15R}, mVu, vuCoefficient,
                       n, mIsa);
}

double Tovrel::WetRunChecked(double** inputs, double** outputs, int start, int n,
                             double vuCoefficient)
{
  // The sections' own steps with their reset, stage after stage over the chunk.
  TovrelWorkspace& w = mWork;
  for (int i = 0; i < n; ++i)
  {
    w.u[2 * i] = mHighPass5L.process(w.xL[i]);
    w.u[2 * i + 1] = mHighPass5R.process(w.xR[i]);
  }
  vectormath::tan(w.u, w.tanU, 2 * n, mIsa);
  const wetchain::Chunk chunk = WetInputs(w, inputs, outputs, start);
  double meter = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const simd::Double2 y{mHighPass15L.process(saturateWithTan(w.u[2 * i], w.tanU[2 * i])),
                          mHighPass15R.process(saturateWithTan(w.u[2 * i + 1], w.tanU[2 * i + 1]))};
    meter = mVu.Step(wetchain::mixAndOutput(chunk, i, y), vuCoefficient);
  }
  return meter;
}
