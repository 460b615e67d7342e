// RigSpy: a small VST3 effect for the Ardour rig. It records every call a host makes into a
// log file (the path in the environment variable RIGSPY_LOG; no log without it) and processes
// audio in a way a test can predict, so that a real host's sidechain feed, latency
// compensation, bypass and state can be checked before the real plug-in exists.
//
// Buses: input "Main" (stereo, active by default), input "Aux" (stereo, sidechain, off until
// the host switches it on), output "Output" (stereo).
// Parameters (plain value = normalized value):
//   0 "Duck"    switch: 1 ducks the main signal by the sidechain level
//   1 "Gain"    0..1, output gain factor (default 1)
//   2 "Latency" switch: 1 reports 64 samples of latency and delays the output by 64 samples
//   3 "Level"   read-only: the peak of the last block's output
//   65536 "Host Bypass" (the host's bypass): copies the input, delayed by the latency
// Per sample: k = Duck ? min(1, max |aux channel|) : 0;  y = x * Gain * (1 - 0.9 k), delayed.

#include "CPluginFactory.h"
#include "IBStream.h"
#include "IHostApplication.h"
#include "IParameterChanges.h"
#include "ModuleEntry.h"
#include "SingleComponentEffect.h"
#include "UString.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Both the reported latency and the length of the delay lines, so the two cannot drift apart.
constexpr int32 kLatency = 64;
constexpr ParamID kDuck = 0, kGain = 1, kLatencyOn = 2, kLevel = 3, kHostBypass = 65536;
// The same bit as kLatencyChanged in RestartFlags, value 8.
constexpr int32 kRestartLatencyChanged = 1 << 3;

// ---- the log -------------------------------------------------------------------------------
std::mutex logMutex;
std::FILE* logFile = nullptr;
// Set by InitModule. Until then it is the default id, which matches no running thread, so lines
// are marked "other".
std::thread::id mainThread;

// Declared apart from its definition because GCC does not accept an attribute in this position on
// a definition. With it the compiler checks the arguments against the format.
void spyLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void spyLog(const char* fmt, ...)
{
  // Held for the whole call, so lines from different threads do not mix and the file is opened
  // once.
  std::lock_guard<std::mutex> lock(logMutex);
  if (!logFile)
  {
    // The file is opened by the first call that finds a usable path. Without one, the call returns
    // and the next call tries again.
    const char* path = std::getenv("RIGSPY_LOG");
    if (!path || !*path)
      return;
    // Append mode keeps the lines of earlier runs that used the same path.
    logFile = std::fopen(path, "a");
    if (!logFile)
      return;
  }
  std::fprintf(logFile, "[%s] ", std::this_thread::get_id() == mainThread ? "main" : "other");
  va_list args;
  va_start(args, fmt);
  std::vfprintf(logFile, fmt, args);
  va_end(args);
  std::fputc('\n', logFile);
  // Flushed after each line, so the log is complete up to the last call even if the host crashes.
  std::fflush(logFile);
}

std::string hexId(const TUID id)
{
  std::string s;
  char buf[3];
  for (int i = 0; i < 16; ++i)
  {
    // The cast stops sign extension: a byte 0xF0 held in a signed char would widen to FFFFFFF0 and
    // be cut to "FF" by the three-byte buffer.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(id[i]));
    s += buf;
  }
  return s;
}

// Formats n masks for the log: two stereo buses give "[0x3(2 ch), 0x3(2 ch)]". A null array or n =
// 0 gives "[]".
std::string arrangements(const SpeakerArrangement* a, int32 n)
{
  std::string s = "[";
  for (int32 i = 0; i < n && a; ++i)
  {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s0x%llx(%d ch)", i ? ", " : "",
                  static_cast<unsigned long long>(a[i]), SpeakerArr::getChannelCount(a[i]));
    s += buf;
  }
  return s + "]";
}

const char* mediaName(MediaType t) { return t == kAudio ? "audio" : "event"; }
const char* dirName(BusDirection d) { return d == kInput ? "input" : "output"; }

// ---- the effect ----------------------------------------------------------------------------
class RigSpy : public SingleComponentEffect
{
public:
  // GetPluginFactory registers the class under this ID. Hosts find a plug-in by its class ID, so
  // changing it would break sessions that use the effect.
  static constexpr TUID cid = INLINE_UID(0x52696753, 0x70790001, 0x8A6B4C21, 0x9D3E5F70);

  RigSpy() { spyLog("construct"); }
  ~RigSpy() override { spyLog("destruct"); }

  // Asks the host for its name, logs the result of the base class, and only if that succeeded adds
  // buses and parameters. A failed base call is therefore logged but leaves nothing added here.
  tresult initialize(FUnknown* context) override
  {
    const tresult r = SingleComponentEffect::initialize(context);
    std::string host = "(no IHostApplication)";
    IHostApplication* app = nullptr;
    if (context && context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) ==
                       kResultOk && app)
    {
      String128 name{};
      if (app->getName(name) == kResultOk)
      {
        // The text goes to the log as single bytes, so characters beyond Latin-1 come out altered.
        char8 ascii[128];
        UString(name, 128).toAscii(ascii, 128);
        host = ascii;
      }
      // A successful queryInterface hands over a reference, which has to be given back whether or
      // not getName worked.
      app->release();
    }
    spyLog("initialize(context=%p) host name \"%s\" -> %d", static_cast<void*>(context),
           host.c_str(), r);
    if (r != kResultOk)
      return r;
    // The order of the two inputs matters: process takes inputs[0] as the main signal and
    // inputs[1] as the sidechain.
    addAudioInput(u"Main", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    addAudioInput(u"Aux", SpeakerArr::kStereo, kAux, 0);
    addAudioOutput(u"Output", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    // The third argument is the step count: 1 makes a two-state switch, 0 a continuous value.
    parameters.addParameter(u"Duck", nullptr, 1, 0.0, ParameterInfo::kCanAutomate, kDuck);
    parameters.addParameter(u"Gain", nullptr, 0, 1.0, ParameterInfo::kCanAutomate, kGain);
    parameters.addParameter(u"Latency", nullptr, 1, 0.0, ParameterInfo::kCanAutomate, kLatencyOn);
    parameters.addParameter(u"Level", nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, kLevel);
    parameters.addParameter(u"Host Bypass", nullptr, 1, 0.0,
                            ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, kHostBypass);
    return kResultOk;
  }

  tresult terminate() override
  {
    spyLog("terminate");
    return SingleComponentEffect::terminate();
  }

  tresult queryInterface(const TUID iid, void** obj) override
  {
    const tresult r = SingleComponentEffect::queryInterface(iid, obj);
    // Only refused interfaces are logged, which shows what the host looked for and did not get.
    if (r != kResultOk)
      spyLog("queryInterface(%s) -> not answered", hexId(iid).c_str());
    return r;
  }

  tresult setIoMode(IoMode mode) override
  {
    spyLog("setIoMode(%d)", mode);
    return SingleComponentEffect::setIoMode(mode);
  }
  int32 getBusCount(MediaType type, BusDirection dir) override
  {
    const int32 n = SingleComponentEffect::getBusCount(type, dir);
    spyLog("getBusCount(%s, %s) -> %d", mediaName(type), dirName(dir), n);
    return n;
  }
  tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
  {
    const tresult r = SingleComponentEffect::getBusInfo(type, dir, index, bus);
    // On failure bus may not have been filled in, so fixed placeholders are logged instead of its
    // fields.
    spyLog("getBusInfo(%s, %s, %d) -> %d (channels %d, type %d, flags %u)", mediaName(type),
           dirName(dir), index, r, r == kResultOk ? bus.channelCount : -1,
           r == kResultOk ? bus.busType : -1, r == kResultOk ? bus.flags : 0u);
    return r;
  }
  tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override
  {
    const tresult r = SingleComponentEffect::activateBus(type, dir, index, state);
    spyLog("activateBus(%s, %s, %d, %d) -> %d", mediaName(type), dirName(dir), index, state, r);
    return r;
  }
  tresult setActive(TBool state) override
  {
    spyLog("setActive(%d)", state);
    // Activation starts from an empty delay line, so audio from an earlier run does not sound in
    // the first 64 samples.
    if (state)
      resetDelay();
    return SingleComponentEffect::setActive(state);
  }

  tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                             int32 numOuts) override
  {
    const tresult r = SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    spyLog("setBusArrangements(in %s, out %s) -> %d", arrangements(inputs, numIns).c_str(),
           arrangements(outputs, numOuts).c_str(), r);
    return r;
  }
  tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
  {
    const tresult r = SingleComponentEffect::getBusArrangement(dir, index, arr);
    spyLog("getBusArrangement(%s, %d) -> %d (0x%llx)", dirName(dir), index, r,
           static_cast<unsigned long long>(r == kResultOk ? arr : 0));
    return r;
  }
  tresult canProcessSampleSize(int32 size) override
  {
    spyLog("canProcessSampleSize(%d) -> 0", size);
    return size == kSample32 || size == kSample64 ? kResultOk : kResultFalse;
  }
  uint32 getLatencySamples() override
  {
    // Reads the same switch that process uses for its delay, so the reported value and the actual
    // delay agree.
    const uint32 l = latencyOn.load() ? kLatency : 0;
    spyLog("getLatencySamples -> %u", l);
    return l;
  }
  tresult setupProcessing(ProcessSetup& setup) override
  {
    spyLog("setupProcessing(mode %d, sample size %d, max block %d, rate %g)", setup.processMode,
           setup.symbolicSampleSize, setup.maxSamplesPerBlock, setup.sampleRate);
    processSetup = setup;
    return kResultOk;
  }
  tresult setProcessing(TBool state) override
  {
    spyLog("setProcessing(%d)", state);
    // Clears on stop, so the next start does not replay the tail of the old audio.
    if (!state)
      resetDelay();
    return kResultOk;
  }
  uint32 getTailSamples() override
  {
    spyLog("getTailSamples -> 0");
    return 0;
  }

  // Reads three doubles, 24 bytes, in the order getState writes them: Duck, Gain, Latency. The
  // values are applied only after a full read; a null stream, an error or a short read leaves the
  // current settings as they were.
  tresult setState(IBStream* state) override
  {
    double v[3] = {};
    int32 got = 0;
    const tresult r = state ? state->read(v, sizeof v, &got) : kInvalidArgument;
    const bool ok = r == kResultOk && got == static_cast<int32>(sizeof v);
    if (ok)
    {
      applyParam(kDuck, v[0]);
      applyParam(kGain, v[1]);
      applyParam(kLatencyOn, v[2]);
    }
    spyLog("setState: %d bytes read -> Duck %g Gain %g Latency %g%s", got, v[0], v[1], v[2],
           ok ? "" : " (refused)");
    return ok ? kResultOk : kResultFalse;
  }
  tresult getState(IBStream* state) override
  {
    // The order and size must match setState. The latency switch is a bool and is stored as 1.0 or
    // 0.0.
    double v[3] = {duck.load(), gain.load(), latencyOn.load() ? 1.0 : 0.0};
    int32 put = 0;
    const tresult r = state ? state->write(v, sizeof v, &put) : kInvalidArgument;
    spyLog("getState: Duck %g Gain %g Latency %g, %d bytes written -> %d", v[0], v[1], v[2], put, r);
    return r == kResultOk ? kResultOk : kResultFalse;
  }
  tresult setComponentState(IBStream* state) override
  {
    spyLog("setComponentState(%p) (controller side, ignored: one object serves both)",
           static_cast<void*>(state));
    return kResultOk;
  }
  tresult setComponentHandler(IComponentHandler* handler) override
  {
    spyLog("setComponentHandler(%p)", static_cast<void*>(handler));
    return SingleComponentEffect::setComponentHandler(handler);
  }
  int32 getParameterCount() override
  {
    const int32 n = SingleComponentEffect::getParameterCount();
    spyLog("getParameterCount -> %d", n);
    return n;
  }
  tresult setParamNormalized(ParamID id, ParamValue value) override
  {
    spyLog("setParamNormalized(%u, %g)", id, value);
    const tresult r = SingleComponentEffect::setParamNormalized(id, value);
    // applyParam runs before the handler test, so the switch is stored even while no handler is
    // set. A value that leaves it unchanged, such as 1 after 1, asks for no restart.
    if (id == kLatencyOn && applyParam(id, value) && getComponentHandler())
    {
      // The latency follows the parameter at once; the host hears of it from here, the
      // main thread, which is where it hands out the component handler.
      const tresult rr = restartComponent(kRestartLatencyChanged);
      spyLog("restartComponent(kLatencyChanged) -> %d", rr);
    }
    return r;
  }
  IPlugView* createView(FIDString name) override
  {
    spyLog("createView(%s) -> null", name ? name : "(null)");
    return nullptr;
  }

  // Takes in the parameter changes, logs the call, then computes each output sample from the main
  // input, gain and sidechain, with the optional delay last. Settings are read once before the
  // loop, so they hold for the whole block.
  tresult process(ProcessData& data) override
  {
    ++processCalls;
    // Parameter changes: the last point of each queue counts.
    int32 changes = 0;
    if (IParameterChanges* pc = data.inputParameterChanges)
    {
      changes = pc->getParameterCount();
      for (int32 i = 0; i < changes; ++i)
      {
        IParamValueQueue* q = pc->getParameterData(i);
        // An absent or empty queue carries no value, and the index of its last point would be -1.
        if (!q || q->getPointCount() <= 0)
          continue;
        int32 offset = 0;
        ParamValue v = 0;
        if (q->getPoint(q->getPointCount() - 1, offset, v) != kResultOk)
          continue;
        const ParamID id = q->getParameterId();
        // Bypass has its own flag, as applyParam handles only the other parameters' audio values.
        if (id == kHostBypass)
          hostBypass.store(v >= 0.5);
        else
          applyParam(id, v);
        spyLog("process #%ld: parameter %u = %g (%d points, last at %d)", processCalls, id, v,
               q->getPointCount(), offset);
      }
    }
    logShape(data, changes);
    // Hosts may call with no samples or no outputs just to deliver parameter changes, so this
    // return comes after those have been applied.
    if (data.numSamples <= 0 || data.numOutputs < 1 || !data.outputs)
      return kResultOk;

    const bool is64 = data.symbolicSampleSize == kSample64;
    const AudioBusBuffers* in = data.numInputs > 0 ? &data.inputs[0] : nullptr;
    const AudioBusBuffers* aux = data.numInputs > 1 ? &data.inputs[1] : nullptr;
    AudioBusBuffers& out = data.outputs[0];
    // Ducking needs both the switch and a connected sidechain; without aux channels k stays 0 and
    // the signal passes at plain gain.
    const bool duckOn = duck.load() >= 0.5 && aux && aux->numChannels > 0;
    const double g = gain.load();
    const bool bypass = hostBypass.load();
    const int32 delay = latencyOn.load() ? kLatency : 0;
    float peak = 0.0f;
    for (int32 s = 0; s < data.numSamples; ++s)
    {
      double k = 0.0;
      // The loudest channel of this one sample drives the ducking, with no smoothing, so a test
      // can compute the result by hand.
      if (duckOn)
        for (int32 c = 0; c < aux->numChannels; ++c)
          k = std::max(k, std::fabs(sample(*aux, c, s, is64)));
      // With g = 1, k = 0.5 gives 0.55. A sidechain sample of 2.0 is limited to k = 1 and gives
      // 0.1, the lowest factor at that gain.
      const double factor = bypass ? 1.0 : g * (1.0 - 0.9 * std::min(1.0, k));
      // Limited to two channels because there are two delay lines. An output channel without a
      // matching input channel gets silence.
      for (int32 c = 0; c < out.numChannels && c < 2; ++c)
      {
        const double x = in && c < in->numChannels ? sample(*in, c, s, is64) : 0.0;
        double y = x * factor;
        // Bypass only changes the factor, so a bypassed signal is still delayed and stays aligned
        // with the reported latency.
        if (delay)
        {
          auto& line = lines[static_cast<size_t>(c)];
          // The slot is read before it is overwritten. It was last written kLatency samples ago,
          // so the input of sample 0 leaves at sample 64.
          const double delayed = line[static_cast<size_t>(pos)];
          line[static_cast<size_t>(pos)] = y;
          y = delayed;
        }
        if (is64)
          out.channelBuffers64[c][s] = y;
        else
          out.channelBuffers32[c][s] = static_cast<float>(y);
        peak = std::max(peak, static_cast<float>(std::fabs(y)));
      }
      // Moves on once per sample, after both channels, because they share the position.
      if (delay)
        pos = (pos + 1) % kLatency;
    }
    // No channel is marked silent, so the host has to look at the samples themselves.
    out.silenceFlags = 0;
    if (IParameterChanges* opc = data.outputParameterChanges)
    {
      int32 index = 0;
      // Reports the block's peak, taken after the delay, as one point at offset 0. It is limited
      // to 1 because parameter values are normalized. The index variable is reused to receive the
      // point's index.
      if (IParamValueQueue* q = opc->addParameterData(kLevel, index))
        q->addPoint(0, std::min(1.0f, peak), index);
    }
    return kResultOk;
  }

private:
  // Reads one sample as double from the buffers of the given size. A missing buffer list or
  // channel reads as silence, so an unconnected input needs no special case in process.
  static double sample(const AudioBusBuffers& b, int32 c, int32 s, bool is64)
  {
    if (is64)
      return b.channelBuffers64 && b.channelBuffers64[c] ? b.channelBuffers64[c][s] : 0.0;
    return b.channelBuffers32 && b.channelBuffers32[c] ? b.channelBuffers32[c][s] : 0.0;
  }

  // Returns true when the latency switch changed.
  bool applyParam(ParamID id, ParamValue v)
  {
    // Keeps the parameter object in step with the value used for audio. An id without an object is
    // skipped.
    if (Parameter* p = getParameterObject(id))
      p->setNormalized(v);
    if (id == kDuck)
      duck.store(v);
    else if (id == kGain)
      gain.store(v);
    else if (id == kLatencyOn)
      return latencyOn.exchange(v >= 0.5) != (v >= 0.5);
    return false;
  }

  // Empties both lines and rewinds the shared position. Neither is atomic, so this must not
  // overlap with process.
  void resetDelay()
  {
    for (auto& l : lines)
      l.fill(0.0);
    pos = 0;
  }

  // The first process calls, and afterwards every change of the call's shape.
  void logShape(const ProcessData& d, int32 changes)
  {
    char shape[256];
    int n = std::snprintf(shape, sizeof shape, "mode %d size %d inputs %d outputs %d",
                          d.processMode, d.symbolicSampleSize, d.numInputs, d.numOutputs);
    // Each input bus adds its index and channel count, for example " in0:2ch", with "(null)" when
    // it has no 32-bit buffer list.
    for (int32 i = 0; i < d.numInputs && d.inputs && n < 200; ++i)
      n += std::snprintf(shape + n, sizeof shape - static_cast<size_t>(n), " in%d:%dch%s", i,
                         d.inputs[i].numChannels,
                         d.inputs[i].channelBuffers32 ? "" : "(null)");
    for (int32 i = 0; i < d.numOutputs && d.outputs && n < 230; ++i)
      n += std::snprintf(shape + n, sizeof shape - static_cast<size_t>(n), " out%d:%dch", i,
                         d.outputs[i].numChannels);
    // Sample count and number of parameter changes are not part of the shape, so a varying block
    // size alone adds no line after the third call.
    if (processCalls <= 3 || lastShape != shape)
      spyLog("process #%ld: %d samples, %s, %d parameter changes, context %s", processCalls,
             d.numSamples, shape, changes, d.processContext ? "given" : "none");
    lastShape = shape;
  }

  // These four are atomic because setState and setParamNormalized may run on another thread than
  // process.
  std::atomic<double> duck{0.0};
  std::atomic<double> gain{1.0};
  std::atomic<bool> latencyOn{false};
  std::atomic<bool> hostBypass{false};
  std::array<std::array<double, kLatency>, 2> lines{};
  int32 pos = 0;
  long processCalls = 0;
  std::string lastShape;
};

// Called by the factory for each new instance. The cast picks which FUnknown base to return, since
// the effect reaches that type through several interfaces.
FUnknown* createSpy(void*)
{
  return static_cast<IAudioProcessor*>(new RigSpy);
}

// Logs the host's factory calls and forwards them unchanged to the base class, whose constructors
// it inherits.
class SpyFactory : public CPluginFactory
{
public:
  using CPluginFactory::CPluginFactory;
  tresult getFactoryInfo(PFactoryInfo* info) override
  {
    spyLog("factory getFactoryInfo");
    return CPluginFactory::getFactoryInfo(info);
  }
  tresult getClassInfo(int32 index, PClassInfo* info) override
  {
    spyLog("factory getClassInfo(%d)", index);
    return CPluginFactory::getClassInfo(index, info);
  }
  tresult getClassInfo2(int32 index, PClassInfo2* info) override
  {
    spyLog("factory getClassInfo2(%d)", index);
    return CPluginFactory::getClassInfo2(index, info);
  }
  tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override
  {
    spyLog("factory getClassInfoUnicode(%d)", index);
    return CPluginFactory::getClassInfoUnicode(index, info);
  }
  tresult setHostContext(FUnknown* context) override
  {
    spyLog("factory setHostContext(%p)", static_cast<void*>(context));
    return CPluginFactory::setHostContext(context);
  }
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override
  {
    // Forwarded before logging, unlike the other factory calls, so the line can show the result.
    // The effect's own "construct" line therefore comes first.
    const tresult r = CPluginFactory::createInstance(cid, iid, obj);
    spyLog("factory createInstance(iid %s) -> %d", hexId(iid).c_str(), r);
    return r;
  }
};

} // namespace

bool InitModule()
{
  // Has to precede the first log call here, or that line would be marked "other".
  mainThread = std::this_thread::get_id();
  spyLog("ModuleEntry");
  return true;
}

bool DeinitModule()
{
  spyLog("ModuleExit");
  return true;
}

IPluginFactory* GetPluginFactory()
{
  spyLog("GetPluginFactory");
  // One factory serves all calls while the pointer is set. Each further call adds a reference for
  // its caller to release.
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  // The class leaves its vendor empty and the factory carries it, as Tovrel's does.
  auto* factory = new SpyFactory(PFactoryInfo("Rig Spy Vendor", "", "", PFactoryInfo::kUnicode));
  PClassInfo2 info(RigSpy::cid, 0x7FFFFFFF, "Audio Module Class", "RigSpy", 2, "Fx|Dynamics", "",
                   "0.1.0", "VST 3.7.6");
  // Ties the class description to createSpy, which builds the object when the host asks for this
  // class ID.
  factory->registerClass(&info, createSpy);
  gPluginFactory = factory;
  return factory;
}
