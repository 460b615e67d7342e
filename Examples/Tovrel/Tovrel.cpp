#include "Tovrel.h"

#include "TovrelEditor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using namespace iplug;

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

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

  mShapeDecay[0] = 1.0; // stands in where the detector is not positive; the result is not used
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
    break;
  case ParamIndex::Attack:
    mAttack.store(v, kRelaxed);
    break;
  case ParamIndex::Release:
    mRelease.store(v, kRelaxed);
    break;
  case ParamIndex::Ratio:
    mRatio.store(v, kRelaxed);
    break;
  case ParamIndex::Mix:
    mMix.store(v / 100, kRelaxed);
    break;
  case ParamIndex::Output:
    mOutputGain.store(std::exp(v * kDbToLog), kRelaxed);
    break;
  default:
    if (!StoreSwitch(paramIdx, v))
      return;
    break;
  }
  // After the store: a block routine that sees the new count then reads the new value.
  mParamChanges.fetch_add(1, std::memory_order_release);
}

bool Tovrel::StoreSwitch(int paramIdx, double v)
{
  // The switches: only a whole 0 or 1 switches; anything else (a NaN included) is ignored.
  // Truncating as a double keeps a NaN or a huge value from an undefined integer conversion.
  const double n = std::trunc(v);
  if (n != 0 && n != 1)
    return false;
  const int on = n == 1 ? 1 : 0;
  switch (paramIdx)
  {
  case ParamIndex::ExternalSidechain:
    mSidechain.store(on, kRelaxed);
    return true;
  case ParamIndex::Bypass:
    mProcessOn.store(on, kRelaxed);
    return true;
  case ParamIndex::Oversampling:
    // The factor before the latency: a block ending in between reports the old latency once.
    mOversampling.store(on ? 2 : 0, kRelaxed);
    mOversamplingLatency.store(on ? tovrel::kOversamplingLatency : 0, kRelaxed);
    return true;
  default:
    return false;
  }
}

void Tovrel::OnReset()
{
  mCompressor = compressor();
  mLastSetUp = SetUpInputs(); // the first processed sample sets the fresh gain computer up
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
    SendMeter(v);
}

void Tovrel::OnUIOpen()
{
  IPlugVST3::OnUIOpen();
  // The needle has just taken parameter 6's own value; a value sent to an earlier editor does
  // not show in this one.
  SendMeter(mMeterValue.load(kRelaxed));
}

void Tovrel::SendMeter(double v)
{
  mMeterSent = v;
  SendParameterValueFromDelegate(ParamIndex::Meter, v, false);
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

  const double vuCoefficient =
      mVuCoefficient(fs, 0.0, [](double rate, double) { return VUClass::Coefficient(rate); });
  double meter = 0.0;
  for (int start = 0; start < nFrames; start += TovrelWorkspace::kFrames)
  {
    const int n = std::min(TovrelWorkspace::kFrames, nFrames - start);
    meter = ProcessChunk(inputs, outputs, start, n, vuCoefficient);
  }

  if (nFrames > 0)
    mMeterValue.store(meter, kRelaxed);
  const int latency = GetLatencyInForce();
  if (latency != GetLatency())
    SetLatency(latency);
}

int Tovrel::GetLatencyInForce() const
{
  return mProcessOn.load(kRelaxed) * mOversamplingLatency.load(kRelaxed);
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
