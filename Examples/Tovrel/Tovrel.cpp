#include "Tovrel.h"

#include "TovrelEditor.h"
#include "saturate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using namespace iplug;

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

// dB to natural log: ln(10) / 20.
constexpr double kDbToLog = 0.1151292546497;

Config MakeConfig()
{
  using namespace tovrel;
  return Config(kParamCount, kPresetCount, kChannelIO, kPluginName, kProductName, kMakerName,
                kVendorVersion, static_cast<int>(kPluginCode), static_cast<int>(kMakerCode),
                0 /* latency */, false /* MIDI in */, false /* MIDI out */, false /* MPE */,
                true /* state chunks */, kEffect, true /* has editor */, kEditorWidth,
                kEditorHeight, kEditorMinWidth, kEditorMaxWidth, kEditorMinHeight, kEditorMaxHeight,
                false /* host may resize */, kBundleID);
}

// The detector shaping: det times C, the value that N = ceil(det) one-pole steps of 1/441 reach
// from 1 toward T = 1 - (det + 192) r, in closed form so that the cost does not grow with det.
// decay holds exp(-N / 441) for N = 1 to steps, the same bits as the call.
inline double ShapeDetector(double det, double r, const double* decay, int steps)
{
  if (det > 0)
  {
    const double T = 1 - (det + 192) * r;
    const double N = std::ceil(det);
    const double e = N <= steps ? decay[static_cast<int>(N)] : std::exp(-N / 441);
    const double C = T + (1 - T) * e;
    return det * C;
  }
  return det; // zero, negative and NaN pass unshaped
}

double TimeCoefficient(double ms, double rate)
{
  return compressor::timeCoefficient(ms, rate);
}

double Exp(double x, double)
{
  return std::exp(x);
}

double VuCoefficient(double fs, double)
{
  return VUClass::Coefficient(fs);
}

} // namespace

Tovrel::Tovrel(const InstanceInfo& info) : IPlugVST3(info, MakeConfig())
{
  GetParam(ParamIndex::Threshold)
      ->InitDouble("Threshold", 10., -30., 10., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                   IParam::kUnitCustom, nullptr);
  GetParam(ParamIndex::Attack)
      ->InitDouble("Attack", 10., 0.02, 200., 0.1, "ms", 0, "", IParam::ShapePowCurve(2.0),
                   IParam::kUnitCustom, nullptr);
  GetParam(ParamIndex::Release)
      ->InitDouble("Release", 100., 25., 500., 1., "ms", 0, "", IParam::ShapePowCurve(2.0),
                   IParam::kUnitCustom, nullptr);
  GetParam(ParamIndex::Ratio)
      ->InitDouble("Ratio", 4., 1., 20., 0.1, ":1", 0, "", IParam::ShapePowCurve(2.0),
                   IParam::kUnitCustom, nullptr);
  GetParam(ParamIndex::Mix)
      ->InitDouble("Mix", 100., 0., 100., 1., "%", 0, "", IParam::ShapeLinear(),
                   IParam::kUnitCustom, nullptr);
  GetParam(ParamIndex::Output)
      ->InitDouble("Output", 0., -20., 20., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                   IParam::kUnitCustom, nullptr);
  // The meter parameter keeps the framework's defaults.
  GetParam(ParamIndex::Bypass)->InitInt("Bypass", 1, 0, 1, "", 0, "");
  GetParam(ParamIndex::ExternalSidechain)->InitInt("External Sidechain", 0, 0, 1, "", 0, "");
  GetParam(ParamIndex::Oversampling)->InitInt("Oversampling", 0, 0, 1, "", 0, "");
  GetParam(ParamIndex::Oversampling)->SetDisplayText(0.0, "Oversampling Off");
  GetParam(ParamIndex::Oversampling)->SetDisplayText(1.0, "Oversampling On");

  for (int n = 1; n <= kShapeSteps; ++n)
  {
    const double N = n;
    mShapeDecay[n] = std::exp(-N / 441);
  }

  InstallTovrelEditor(*this);
}

Tovrel::~Tovrel() = default;

void Tovrel::OnParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= tovrel::kParamCount || paramIdx == ParamIndex::Meter)
    return;
  const double v = GetParam(paramIdx)->Value();
  switch (paramIdx)
  {
  case ParamIndex::Threshold:
    mThreshold.store(v, kRelaxed);
    return;
  case ParamIndex::Attack:
    mAttack.store(v, kRelaxed);
    return;
  case ParamIndex::Release:
    mRelease.store(v, kRelaxed);
    return;
  case ParamIndex::Ratio:
    mRatio.store(v, kRelaxed);
    return;
  case ParamIndex::Mix:
    mMix.store(v / 100, kRelaxed);
    return;
  case ParamIndex::Output:
    mOutputGain.store(std::exp(v * kDbToLog), kRelaxed);
    return;
  default:
    break;
  }

  // The switches: only a whole 0 or 1 switches; anything else (a NaN included) is ignored.
  // Truncating as a double keeps a NaN or a huge value from an undefined integer conversion.
  const double n = std::trunc(v);
  if (n != 0 && n != 1)
    return;
  const int on = n == 1 ? 1 : 0;
  switch (paramIdx)
  {
  case ParamIndex::ExternalSidechain:
    mSidechain.store(on, kRelaxed);
    break;
  case ParamIndex::Bypass:
    mProcessOn.store(on, kRelaxed);
    break;
  case ParamIndex::Oversampling:
    // The factor before the latency: a block ending in between reports the old latency once.
    mOversampling.store(on ? 2 : 0, kRelaxed);
    mOversamplingLatency.store(on ? tovrel::kOversamplingLatency : 0, kRelaxed);
    break;
  default:
    break;
  }
}

void Tovrel::OnReset()
{
  mCompressor = compressor();
}

bool Tovrel::SerializeState(IByteChunk& chunk) const
{
  SerializeEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int Tovrel::UnserializeState(const IByteChunk& chunk, int startPos)
{
  const int pos = UnserializeEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

void Tovrel::OnIdle()
{
  const double v = mMeterValue.load(kRelaxed);
  if (v != mMeterSent) // a NaN always differs
  {
    mMeterSent = v;
    SendParameterValueFromDelegate(ParamIndex::Meter, v, false);
  }
}

void Tovrel::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const double fs = GetSampleRate();
  SetUpHighPasses(fs);

  if (mProcessOn.load(kRelaxed) == 0)
  {
    PassThroughBlock(inputs, outputs, nFrames);
    return;
  }

  const double vuCoefficient = mVuCoefficient(fs, 0.0, VuCoefficient);
  double meter = 0.0;
  for (int start = 0; start < nFrames; start += TovrelWorkspace::kFrames)
  {
    const int n = std::min(TovrelWorkspace::kFrames, nFrames - start);
    meter = ProcessChunk(inputs, outputs, start, n, vuCoefficient);
  }

  if (nFrames > 0)
    mMeterValue.store(meter, kRelaxed);
  const int latency = mProcessOn.load(kRelaxed) * mOversamplingLatency.load(kRelaxed);
  if (latency != GetLatency())
    SetLatency(latency);
}

void Tovrel::SetUpHighPasses(double fs)
{
  // The same rate gives the same coefficients, and the set-up leaves the states alone.
  if (mHighPassesSetUp &&
      std::bit_cast<std::uint64_t>(fs) == std::bit_cast<std::uint64_t>(mHighPassRate))
    return;
  mHighPass5L.setHighPass(5, 0.7, fs);
  mHighPass5R.setHighPass(5, 0.7, fs);
  mHighPass15L.setHighPass(15, 0.775, fs);
  mHighPass15R.setHighPass(15, 0.775, fs);
  mHighPassesSetUp = true;
  mHighPassRate = fs;
}

double Tovrel::ProcessChunk(double** inputs, double** outputs, int start, int n,
                            double vuCoefficient)
{
  // Each pass keeps every stage's own order; the stages of one sample only hand values on, so
  // running a stage over the chunk before the next changes no result.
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
    const double det2 = ShapeDetector(det, r, mShapeDecay, kShapeSteps);

    // The set-ups follow the gain step, so a new value reaches the next sample's gain. The two
    // time coefficients are what setAttack and setRelease would store.
    const double gdB = mCompressor.computeGainDb(det2);
    const double rate = mCompressor.sampleRate;
    mCompressor.attackCoef = mAttackCoefficient(mAttack.load(kRelaxed), rate, TimeCoefficient);
    mCompressor.releaseCoef = mReleaseCoefficient(mRelease.load(kRelaxed), rate, TimeCoefficient);
    mCompressor.setHold(0);
    mCompressor.setRatio(r);
    mCompressor.setThreshold((mThreshold.load(kRelaxed) - 10) * 1.5);
    mCompressor.setKnee(1 / r);
    w.gain[i] = mLinearGain(gdB * kDbToLog, 0.0, Exp);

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

double Tovrel::WetChunk(double** outputs, int start, int n, double vuCoefficient)
{
  const TovrelWorkspace& w = mWork;
  double* outL = outputs[0] + start;
  double* outR = outputs[1] + start;
  double meter = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double outputGain = w.outputGain[i];
    const double wetL = mHighPass15L.process(saturate(mHighPass5L.process(w.xL[i]))) * outputGain;
    const double wetR = mHighPass15R.process(saturate(mHighPass5R.process(w.xR[i]))) * outputGain;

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

void Tovrel::PassThroughBlock(double** inputs, double** outputs, int nFrames)
{
  const int n = NChannelsConnected(kOutput);
  for (int i = 0; i < nFrames; ++i)
    for (int c = 0; c < n; ++c)
      outputs[c][i] = inputs[c][i];
  if (GetLatency() != 0)
    SetLatency(0);
  mMeterValue.store(0.0, kRelaxed);
}
