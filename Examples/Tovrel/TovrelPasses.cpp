// The block routine's processed samples, a chunk at a time, in passes. Each pass keeps every
// stage's own order of operations, and a stage of one sample hands values only to later stages
// of the same sample and to the same stage of the next sample, so running a stage over the
// chunk before the next stage changes no result. The passes let the half-band filters run in
// batches, and keep each loop small enough for the math-library calls of neighbouring samples
// to overlap.

#include "Tovrel.h"

#include "saturate.h"

#include <emmintrin.h>

#include <cmath>

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

// a > b ? x : y on masks: whether a detector value is positive follows the waveform, which the
// processor cannot predict.
inline double SelectGreater(double a, double b, double x, double y)
{
  const __m128d m = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b)); // false for NaN
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(m, _mm_set_sd(x)), _mm_andnot_pd(m, _mm_set_sd(y))));
}

// The detector shaping: det times C, the value that N = ceil(det) one-pole steps of 1/441 reach
// from 1 toward T = 1 - (det + 192) r, in closed form so that the cost does not grow with det;
// zero, negative and NaN detectors pass unshaped. decay holds exp(-N / 441) for N = 1 to steps
// (the call's own bits) and 1 at 0. C is formed for every det and used only for a positive one.
inline double ShapeDetector(double det, double r, const double* decay, int steps)
{
  // ceil(det) for det in (0, steps] by truncation, which needs no rounding instruction; 0 else.
  const double inTable = SelectGreater(det, 0.0, det <= steps ? det : 0.0, 0.0);
  const int truncated = static_cast<int>(inTable);
  const int index = truncated + (truncated < inTable ? 1 : 0);
  double e = decay[index];
  if (det > steps) // beyond the table, +infinity included
    e = std::exp(-std::ceil(det) / 441);
  const double T = 1 - (det + 192) * r;
  const double C = T + (1 - T) * e;
  return SelectGreater(det, 0.0, det * C, det);
}

double TimeCoefficient(double ms, double rate)
{
  return compressor::timeCoefficient(ms, rate);
}

double Exp(double x, double)
{
  return std::exp(x);
}

} // namespace

double Tovrel::ProcessChunk(double** inputs, double** outputs, int start, int n,
                            double vuCoefficient)
{
  DetectChunk(inputs, start, n);
  GainStageChunk(n);
  return WetChunk(outputs, start, n, vuCoefficient);
}

void Tovrel::DetectChunk(double** inputs, int start, int n)
{
  TovrelWorkspace& w = mWork;
  // Every input is read here, before any output is written: the host may pass one buffer for
  // both.
  const double* inL = inputs[0] + start;
  const double* inR = inputs[1] + start;
  const double* scL = inputs[2] + start;
  const double* scR = inputs[3] + start;
  for (int i = 0; i < n; ++i)
  {
    w.inL[i] = inL[i];
    w.inR[i] = inR[i];
    const double d = mDenormal;
    mDenormal = -d;
    const double inLo = inL[i] - d;
    const double inRo = inR[i] - d;
    w.inLo[i] = inLo;
    w.inRo[i] = inRo;
    w.outOffset[i] = -d;

    double detL = inLo;
    double detR = inRo;
    if (mSidechain.load(kRelaxed) == 1)
    {
      detL = scL[i];
      detR = scR[i];
    }
    const double det = (detL + detR) * 0.5; // signed mean: opposite polarities cancel

    const double r = mRatio.load(kRelaxed);
    const double gainDb =
        mCompressor.computeGainDb(ShapeDetector(det, r, mShapeDecay, kShapeSteps));

    // The set-ups follow the gain step, so a new value reaches the next sample's gain. The time
    // coefficients are what setAttack and setRelease would store; 0 ms of hold is 0 samples at
    // any rate, what setHold(0) stores.
    const double rate = mCompressor.sampleRate;
    mCompressor.attackCoef = mAttackCoefficient(mAttack.load(kRelaxed), rate, TimeCoefficient);
    mCompressor.releaseCoef = mReleaseCoefficient(mRelease.load(kRelaxed), rate, TimeCoefficient);
    mCompressor.holdSamples = 0;
    mCompressor.setRatio(r);
    mCompressor.setThreshold((mThreshold.load(kRelaxed) - 10) * 1.5);
    mCompressor.setKnee(1 / r);
    w.gain[i] = mLinearGain(gainDb * kDbToLog, 0.0, Exp);

    // The rest of this sample's reads, in the routine's order.
    w.oversampling[i] = mOversampling.load(kRelaxed);
    w.outputGain[i] = mOutputGain.load(kRelaxed);
    w.mix[i] = mMix.load(kRelaxed);
    w.processOn[i] = mProcessOn.load(kRelaxed);
  }
}

void Tovrel::GainStageChunk(int n)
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
      OversampleRun(from, to - from);
    }
    else
    {
      for (int i = from; i < to; ++i)
      {
        w.xL[i] = w.gain[i] * w.inLo[i];
        w.xR[i] = w.gain[i] * w.inRo[i];
        w.dryL[i] = w.inL[i];
        w.dryR[i] = w.inR[i];
      }
    }
    from = to;
  }
}

void Tovrel::OversampleRun(int from, int n)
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
  const Channel channels[2] = {{mUpsampleL, mDownsampleL, mDryDelayL, w.inLo + from, w.inL + from,
                                w.xL + from, w.dryL + from},
                               {mUpsampleR, mDownsampleR, mDryDelayR, w.inRo + from, w.inR + from,
                                w.xR + from, w.dryR + from}};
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

// svFilter::process without its reset of a state that is no longer finite: the wet pass checks
// the states once at the end of the chunk instead, since a state that has become NaN or
// infinite stays non-finite in every later step, and runs the chunk again with the reset if one
// has.
inline double HighPassStep(svFilter& f, double x)
{
  const double t = x - f.ic2eq;
  const double band = f.a1 * f.ic1eq + f.a2 * t;
  const double low = f.a3 * t + (f.a2 * f.ic1eq + f.ic2eq);
  f.ic1eq = 2 * band - f.ic1eq;
  f.ic2eq = 2 * low - f.ic2eq;
  return (f.m0 * x + f.m1 * band) + f.m2 * low;
}

inline double HighPassChecked(svFilter& f, double x)
{
  return f.process(x);
}

bool Finite(const svFilter& f)
{
  return std::isfinite(f.ic1eq) && std::isfinite(f.ic2eq);
}

} // namespace

double Tovrel::WetChunk(double** outputs, int start, int n, double vuCoefficient)
{
  const svFilter saved[4] = {mHighPass5L, mHighPass5R, mHighPass15L, mHighPass15R};
  const VUClass savedVu = mVu;
  double meter = WetChunkWith<HighPassStep>(outputs, start, n, vuCoefficient);
  if (!Finite(mHighPass5L) || !Finite(mHighPass5R) || !Finite(mHighPass15L) ||
      !Finite(mHighPass15R))
  {
    mHighPass5L = saved[0];
    mHighPass5R = saved[1];
    mHighPass15L = saved[2];
    mHighPass15R = saved[3];
    mVu = savedVu;
    meter = WetChunkWith<HighPassChecked>(outputs, start, n, vuCoefficient);
  }
  return meter;
}

template <double (*Step)(svFilter&, double)>
double Tovrel::WetChunkWith(double** outputs, int start, int n, double vuCoefficient)
{
  const TovrelWorkspace& w = mWork;
  double* outL = outputs[0] + start;
  double* outR = outputs[1] + start;
  double meter = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double outputGain = w.outputGain[i];
    const double wetL = Step(mHighPass15L, saturate(Step(mHighPass5L, w.xL[i]))) * outputGain;
    const double wetR = Step(mHighPass15R, saturate(Step(mHighPass5R, w.xR[i]))) * outputGain;

    // The dry weight is 1.001 - m: a thousandth of the dry signal stays at full mix.
    const double m = w.mix[i];
    const double mixedL = m * wetL + (1.001 - m) * w.dryL[i];
    const double mixedR = m * wetR + (1.001 - m) * w.dryR[i];

    double vuInput = 0.0;
    if (w.processOn[i] == 1)
    {
      outL[i] = mixedL - w.outOffset[i]; // the offset is -d here, so each output carries +d
      outR[i] = mixedR - w.outOffset[i];
      vuInput = w.gain[i];
    }
    else
    {
      // "Bypass" went to 0 on the main thread during the block: copies from here on.
      outL[i] = w.inL[i];
      outR[i] = w.inR[i];
    }
    meter = mVu.Step(vuInput, vuCoefficient);
  }
  return meter;
}
