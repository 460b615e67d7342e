#include "Tovrel.h"

#include "TovrelEditor.h"
#include "saturate.h"

#include <cmath>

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

// The detector shaping's scale C: the value that N = ceil(det) one-pole steps of 1/441 reach
// from 1 toward T = 1 - (det + 192) r, in closed form so that the cost does not grow with det.
inline double ShapeDetector(double det, double r)
{
  if (det > 0)
  {
    const double T = 1 - (det + 192) * r;
    const double N = std::ceil(det);
    const double C = T + (1 - T) * std::exp(-N / 441);
    return det * C;
  }
  return det; // zero, negative and NaN pass unshaped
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
  mHighPass5L.setHighPass(5, 0.7, fs);
  mHighPass5R.setHighPass(5, 0.7, fs);
  mHighPass15L.setHighPass(15, 0.775, fs);
  mHighPass15R.setHighPass(15, 0.775, fs);

  if (mProcessOn.load(kRelaxed) == 0)
  {
    PassThroughBlock(inputs, outputs, nFrames);
    return;
  }

  double meter = 0.0;
  for (int i = 0; i < nFrames; ++i)
    meter = ProcessSample(inputs, outputs, i, fs);

  if (nFrames > 0)
    mMeterValue.store(meter, kRelaxed);
  const int latency = mProcessOn.load(kRelaxed) * mOversamplingLatency.load(kRelaxed);
  if (latency != GetLatency())
    SetLatency(latency);
}

double Tovrel::ProcessSample(double** inputs, double** outputs, int i, double fs)
{
  // Every input is read before any output is written: the host may pass one buffer for both.
  const double inL = inputs[0][i];
  const double inR = inputs[1][i];
  const double scL = inputs[2][i];
  const double scR = inputs[3][i];

  const double d = mDenormal;
  mDenormal = -d;
  const double inLo = inL - d;
  const double inRo = inR - d;

  double detL = inLo;
  double detR = inRo;
  if (mSidechain.load(kRelaxed) == 1)
  {
    detL = scL;
    detR = scR;
  }
  const double det = (detL + detR) * 0.5; // signed mean: opposite polarities cancel

  const double r = mRatio.load(kRelaxed);
  const double det2 = ShapeDetector(det, r);

  // The set-ups follow the gain step, so a new value reaches the next sample's gain.
  const double gdB = mCompressor.computeGainDb(det2);
  mCompressor.setAttack(mAttack.load(kRelaxed));
  mCompressor.setRelease(mRelease.load(kRelaxed));
  mCompressor.setHold(0);
  mCompressor.setRatio(r);
  mCompressor.setThreshold((mThreshold.load(kRelaxed) - 10) * 1.5);
  mCompressor.setKnee(1 / r);
  const double g = std::exp(gdB * kDbToLog);

  const int f = mOversampling.load(kRelaxed);
  double xL;
  double xR;
  if (f == 2)
  {
    // Zero-stuffed 2x: the first phase carries the sample, the second a zero; the factor 2
    // restores the level, and only the first phase's decimated output is kept.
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

  const double outputGain = mOutputGain.load(kRelaxed);
  const double wetL = mHighPass15L.process(saturate(mHighPass5L.process(xL))) * outputGain;
  const double wetR = mHighPass15R.process(saturate(mHighPass5R.process(xR))) * outputGain;

  // The dry path takes the inputs without the offset, delayed like the wet path when
  // oversampling.
  double dryL = inL;
  double dryR = inR;
  if (f == 2)
  {
    dryL = mDryDelayL.dl(inL, tovrel::kOversamplingLatency);
    dryR = mDryDelayR.dl(inR, tovrel::kOversamplingLatency);
  }

  // The dry weight is 1.001 - m: a thousandth of the dry signal stays at full mix.
  const double m = mMix.load(kRelaxed);
  const double mixedL = m * wetL + (1.001 - m) * dryL;
  const double mixedR = m * wetR + (1.001 - m) * dryR;

  double vuInput = 0.0;
  if (mProcessOn.load(kRelaxed) == 1)
  {
    // mDenormal is -d now, so each output carries +d.
    outputs[0][i] = mixedL - mDenormal;
    outputs[1][i] = mixedR - mDenormal;
    vuInput = g;
  }
  else
  {
    // "Bypass" went to 0 on the main thread during the block: copies from here on.
    outputs[0][i] = inL;
    outputs[1][i] = inR;
  }

  return mVu.Process(vuInput, fs);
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
