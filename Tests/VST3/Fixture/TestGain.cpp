/*
 * Implements a gain effect that is processor and controller in one object. The gain is kept as a
 * normalized value in an atomic, because the audio thread sets it in process while the main thread
 * saves and loads it; the factor applied to samples is twice that value. Initialization adds the
 * buses, the root unit and the parameter. Loading a state updates both the atomic and the
 * parameter, while process updates the atomic alone.
 */
#include "TestGain.h"

#include "ModuleEntry.h"
#include "UString.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Plain gain 0..2, shown with two decimals.
class GainParameter : public Parameter
{
public:
  // The default of 0.5 is a plain gain of 1, which leaves the signal unchanged.
  explicit GainParameter(const TChar* title)
      : Parameter(title, TestGain::kGainId, u"x", 0.5, 0, ParameterInfo::kCanAutomate)
  {
    setPrecision(2);
  }
  ParamValue toPlain(ParamValue normalized) const override { return 2.0 * normalized; }
  ParamValue toNormalized(ParamValue plain) const override
  {
    // Plain values outside the range are limited: 3 gives 1.5, then 1.
    return std::clamp(plain / 2.0, 0.0, 1.0);
  }
};

// One loop for both sample types; the function passed in picks the matching buffer array of a bus.
template <class Sample>
void applyGain(AudioBusBuffers& in, AudioBusBuffers& out, int32 frames, double gain,
               Sample** (*channels)(AudioBusBuffers&))
{
  for (int32 c = 0; c < out.numChannels; ++c)
  {
    Sample* dst = channels(out)[c];
    // An output channel without an input counterpart is filled with silence instead of being left
    // as it was.
    const Sample* src = c < in.numChannels ? channels(in)[c] : nullptr;
    for (int32 i = 0; i < frames; ++i)
      dst[i] = src ? static_cast<Sample>(src[i] * gain) : Sample(0);
  }
}

Sample32** buffers32(AudioBusBuffers& b)
{
  return b.channelBuffers32;
}
Sample64** buffers64(AudioBusBuffers& b)
{
  return b.channelBuffers64;
}

} // namespace

// The caller receives the new object's first reference. The cast selects one of its interface
// bases as the way to FUnknown.
FUnknown* TestGain::create(void*)
{
  return static_cast<IAudioProcessor*>(new TestGain());
}

tresult TestGain::initialize(FUnknown* context)
{
  const tresult result = SingleComponentEffect::initialize(context);
  // Buses and parameters are added only once the base class is ready.
  if (result != kResultOk)
    return result;
  addAudioInput(u"Input", SpeakerArr::kStereo);
  addAudioOutput(u"Output", SpeakerArr::kStereo);

  UnitInfo root;
  root.id = kRootUnitId;
  root.parentUnitId = kNoParentUnitId;
  root.programListId = kNoProgramListId;
  UString(root.name, 128).fromAscii("Root");
  addUnit(root);

  std::string title = "Gain";
  std::ifstream file(getModuleResourcesPath() + "/parameter-title.txt");
  std::string line;
  // A missing file or an empty first line leaves the title at "Gain".
  if (file && std::getline(file, line) && !line.empty())
    title = line;
  String128 title16;
  UString(title16, 128).fromAscii(title.c_str());
  Parameter* gain = parameters.addParameter(new GainParameter(title16));
  // Brings the parameter in line with the value process uses, in case the two differ.
  gain->setNormalized(gainNormalized.load());
  return kResultOk;
}

tresult TestGain::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                     SpeakerArrangement* outputs, int32 numOuts)
{
  // The counts and pointers are tested first, so element 0 is read only if it exists. Mono in with
  // stereo out is refused.
  if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0])
    return kResultFalse;
  if (inputs[0] != SpeakerArr::kMono && inputs[0] != SpeakerArr::kStereo)
    return kResultFalse;
  return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult TestGain::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk
                                                                            : kResultFalse;
}

// Parameter changes are taken before the check for samples, so a call without audio still updates
// the gain.
tresult TestGain::process(ProcessData& data)
{
  if (IParameterChanges* changes = data.inputParameterChanges)
  {
    for (int32 i = 0; i < changes->getParameterCount(); ++i)
    {
      IParamValueQueue* queue = changes->getParameterData(i);
      int32 offset = 0;
      ParamValue value = 0.0;
      // Takes the last point as the block's value. An empty queue asks for index -1, which the
      // harness's queue refuses, and the gain stays as it was.
      if (queue && queue->getParameterId() == kGainId &&
          queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
        gainNormalized.store(std::clamp(value, 0.0, 1.0));
    }
  }
  if (data.numSamples <= 0 || data.numInputs < 1 || data.numOutputs < 1)
    return kResultOk;
  // Read once, so the whole block gets the same gain.
  const double gain = 2.0 * gainNormalized.load();
  if (data.symbolicSampleSize == kSample64)
    applyGain<Sample64>(data.inputs[0], data.outputs[0], data.numSamples, gain, buffers64);
  else
    applyGain<Sample32>(data.inputs[0], data.outputs[0], data.numSamples, gain, buffers32);
  return kResultOk;
}

tresult TestGain::setState(IBStream* state)
{
  double value = 0.0;
  int32 read = 0;
  // NaN must be caught before the clamp, which would let it through because its comparisons are
  // false. A refused state changes nothing.
  if (!state || state->read(&value, sizeof(value), &read) != kResultOk || read != sizeof(value) ||
      std::isnan(value))
    return kResultFalse;
  value = std::clamp(value, 0.0, 1.0);
  gainNormalized.store(value);
  // The parameter object exists only after initialize, so it may be absent here.
  if (Parameter* gain = getParameterObject(kGainId))
    gain->setNormalized(value);
  return kResultOk;
}

// Writes the double's raw bytes, the same form setState reads.
tresult TestGain::getState(IBStream* state)
{
  double value = gainNormalized.load();
  int32 written = 0;
  if (!state || state->write(&value, sizeof(value), &written) != kResultOk ||
      written != sizeof(value))
    return kResultFalse;
  return kResultOk;
}
