// The block routine's processed samples, a chunk at a time, in passes. Each pass keeps every
// stage's own order of operations, and a stage of one sample hands values only to later stages
// of the same sample and to the same stage of the next sample, so running a stage over the
// chunk before the next stage changes no result. The passes let the half-band filters run in
// batches, the math library's log, exp and tan run over the whole chunk in vector registers
// (VectorMath.h: within a few units in the last place of the scalar calls), and the serial
// recursions (the envelope, the high-pass sections, the meter) run in tight loops.

#include "Tovrel.h"

#include "VectorMath.h"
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

} // namespace

double Tovrel::ProcessChunk(double** inputs, double** outputs, int start, int n,
                            double vuCoefficient)
{
  DetectChunk(inputs, start, n);
  GainChunk(n);
  GainStageChunk(n);
  return WetChunk(outputs, start, n, vuCoefficient);
}

void Tovrel::DetectChunk(double** inputs, int start, int n)
{
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  const envFollower before = c; // the envelope's state at the start of the chunk
  w.knee[0] = {0, c.ratio, c.thresholdDb, c.kneeWidth, c.kneeLow, c.kneeHigh};
  w.kneeRuns = 1;
  w.lastSampleDerivedKnee = false;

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

    // The gain step on this value comes in the next passes, with the coefficients and the knee
    // as they stand now.
    const double r = mRatio.load(kRelaxed);
    w.detector[i] = ShapeDetector(det, r, mShapeDecay, kShapeSteps);
    w.attack[i] = c.attackCoef;
    w.release[i] = c.releaseCoef;

    // The set-ups follow the gain step, so a new value reaches the next sample's gain. The time
    // coefficients are what setAttack and setRelease would store; 0 ms of hold is 0 samples at
    // any rate, what setHold(0) stores.
    const double rate = c.sampleRate;
    c.attackCoef = mAttackCoefficient(mAttack.load(kRelaxed), rate, TimeCoefficient);
    c.releaseCoef = mReleaseCoefficient(mRelease.load(kRelaxed), rate, TimeCoefficient);
    c.holdSamples = 0;
    const double threshold = (mThreshold.load(kRelaxed) - 10) * 1.5;
    const double kneeFactor = 1 / r;
    // The setters derive the knee only when a value differs (a NaN always does).
    const bool derives = r != c.ratio || threshold != c.thresholdDb || kneeFactor != c.kneeFactor;
    if (derives)
    {
      c.setRatio(r);
      c.setThreshold(threshold);
      c.setKnee(kneeFactor);
      w.knee[w.kneeRuns++] = {i + 1, c.ratio, c.thresholdDb, c.kneeWidth, c.kneeLow, c.kneeHigh};
    }
    w.lastSampleDerivedKnee = derives;

    // The rest of this sample's reads, in the routine's order.
    w.oversampling[i] = mOversampling.load(kRelaxed);
    w.outputGain[i] = mOutputGain.load(kRelaxed);
    w.mix[i] = mMix.load(kRelaxed);
    w.processOn[i] = mProcessOn.load(kRelaxed);
  }
  EnvelopeRun(before, n);
}

void Tovrel::EnvelopeRun(const envFollower& before, int n)
{
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  // Without a hold (the set-ups store 0 samples) the step is one of two one-pole moves toward
  // |x|; the rise sets the hold count to the 0 it already is. A state that is no longer finite
  // stays so in every later step, so the check of the step's reset waits for the chunk's end.
  if (before.holdSamples == 0 && before.holdCounter == 0)
  {
    double e = before.envelope;
    for (int i = 0; i < n; ++i)
    {
      const double a = std::fabs(w.detector[i]);
      const double coefficient = SelectGreater(a, e, w.attack[i], w.release[i]);
      e = (e - a) * coefficient + a;
      w.level[i] = e;
    }
    if (std::isfinite(e))
    {
      c.envelope = e;
      return;
    }
  }
  // The follower's own step, with its hold and its reset, sample by sample.
  const double attack = c.attackCoef;
  const double release = c.releaseCoef;
  c.envelope = before.envelope;
  c.holdCounter = before.holdCounter;
  for (int i = 0; i < n; ++i)
  {
    c.attackCoef = w.attack[i];
    c.releaseCoef = w.release[i];
    c.holdSamples = i == 0 ? before.holdSamples : 0;
    w.level[i] = c.envFollower::process(w.detector[i]);
  }
  c.attackCoef = attack;
  c.releaseCoef = release;
  c.holdSamples = 0;
}

void Tovrel::GainChunk(int n)
{
  TovrelWorkspace& w = mWork;
  compressor& c = mCompressor;
  for (int i = 0; i < n; ++i)
    w.level[i] = std::fabs(w.level[i]);
  vectormath::log(w.level, w.level, n, mIsa);
  double slope = c.slope;
  for (int run = 0; run < w.kneeRuns; ++run)
  {
    const TovrelWorkspace::KneeRun& k = w.knee[run];
    const int end = run + 1 < w.kneeRuns ? w.knee[run + 1].start : n;
    for (int i = k.start; i < end; ++i)
    {
      const double level = w.level[i] * 8.685889638065037; // dB
      w.gain[i] = compressor::gainForLevel(level, k.ratio, k.thresholdDb, k.kneeWidth, k.kneeLow,
                                           k.kneeHigh, slope);
    }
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

// svFilter::process without its reset of a state that is no longer finite: the wet passes check
// the states once at the end of the chunk instead, since a state that has become NaN or
// infinite stays non-finite in every later step, and run the chunk again with the reset if one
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
  TovrelWorkspace& w = mWork;
  double* uL = w.u;
  double* uR = w.u + n;
  const svFilter saved5[2] = {mHighPass5L, mHighPass5R};
  HighPassRun<HighPassStep>(mHighPass5L, w.xL, uL, n);
  HighPassRun<HighPassStep>(mHighPass5R, w.xR, uR, n);
  if (!Finite(mHighPass5L) || !Finite(mHighPass5R))
  {
    mHighPass5L = saved5[0];
    mHighPass5R = saved5[1];
    HighPassRun<HighPassChecked>(mHighPass5L, w.xL, uL, n);
    HighPassRun<HighPassChecked>(mHighPass5R, w.xR, uR, n);
  }

  vectormath::tan(w.u, w.tanU, 2 * n, mIsa);

  const svFilter saved15[2] = {mHighPass15L, mHighPass15R};
  const VUClass savedVu = mVu;
  double meter = WetChunkWith<HighPassStep>(outputs, start, n, vuCoefficient);
  if (!Finite(mHighPass15L) || !Finite(mHighPass15R))
  {
    mHighPass15L = saved15[0];
    mHighPass15R = saved15[1];
    mVu = savedVu;
    meter = WetChunkWith<HighPassChecked>(outputs, start, n, vuCoefficient);
  }
  return meter;
}

template <double (*Step)(svFilter&, double)>
void Tovrel::HighPassRun(svFilter& f, const double* x, double* y, int n)
{
  for (int i = 0; i < n; ++i)
    y[i] = Step(f, x[i]);
}

template <double (*Step)(svFilter&, double)>
double Tovrel::WetChunkWith(double** outputs, int start, int n, double vuCoefficient)
{
  const TovrelWorkspace& w = mWork;
  const double* uL = w.u;
  const double* uR = w.u + n;
  const double* tanL = w.tanU;
  const double* tanR = w.tanU + n;
  double* outL = outputs[0] + start;
  double* outR = outputs[1] + start;
  double meter = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double outputGain = w.outputGain[i];
    const double wetL = Step(mHighPass15L, saturateWithTan(uL[i], tanL[i])) * outputGain;
    const double wetR = Step(mHighPass15R, saturateWithTan(uR[i], tanR[i])) * outputGain;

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
