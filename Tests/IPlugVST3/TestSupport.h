#pragma once

// A small plug-in on the VST3 wrapper, and the host-side fakes that drive it: a run loop, a
// host context, a frame, host buffers for one process call and a scriptable stream.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FObject.h"
#include "Harness/ParameterChanges.h"
#include "IBStream.h"
#include "IControl.h"
#include "IGraphicsHeadless.h"
#include "IHostApplication.h"
#include "IPlugVST3.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "IRunLoop.h"
#include "UString.h"

namespace testing_vst3
{

namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;

// Our plug-in's configuration record.
inline iplug::Config TovrelConfig()
{
  return iplug::Config(10, 1, "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2", "Tovrel", "Tovrel",
                       "Quillmere", 0x10000, 0x54767231 /* Tvr1 */, 0x516D7265 /* Qmre */, 0, false,
                       false, false, true, iplug::kEffect, true, 416, 778, 208, 832, 389, 1556,
                       false, "com.quillmere.vst3.Tovrel");
}

// A control that plays a knob: a press sets its value and reports it as an edit.
class TestKnob : public iplug::igraphics::IControl
{
public:
  TestKnob(const iplug::igraphics::IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx)
  {
    ++sAlive;
  }
  ~TestKnob() override { --sAlive; }
  static inline int sAlive = 0; // knobs that exist, to see editors go
  void Draw(iplug::igraphics::IGraphics&) override {}
  void OnMouseDown(float, float, const iplug::igraphics::IMouseMod&) override
  {
    SetValue(mPressValue);
    SetDirty(true);
  }
  double mPressValue = 0.75;
};

// The plug-in under test: our configuration and parameter table, a block routine writing
// output c = gain * input c and recording what it was given, and spies on the hooks. Recording
// uses fixed storage, so that nothing allocates on the audio thread.
class TestPlug : public iplug::IPlugVST3
{
public:
  struct ParamCall
  {
    int idx;
    iplug::EParamSource source;
    int offset;
    std::thread::id thread;
    double value; // the parameter's plain value at the call
  };
  struct BlockCall
  {
    std::array<double*, 4> inputs;
    std::array<double*, 2> outputs;
    std::array<double, 4> firstInputs;  // inputs[c][0], when nFrames > 0
    std::array<double, 2> firstOutputs; // outputs[c][0] before writing, when nFrames > 0
    int nFrames;
    std::thread::id thread;
  };

  TestPlug() : IPlugVST3(iplug::InstanceInfo{}, TovrelConfig())
  {
    using iplug::IParam;
    GetParam(0)->InitDouble("Threshold", 10., -30., 10., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
    GetParam(1)->InitDouble("Attack", 10., 0.02, 200., 0.1, "ms", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
    GetParam(2)->InitDouble("Release", 100., 25., 500., 1., "ms", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
    GetParam(3)->InitDouble("Ratio", 4., 1., 20., 0.1, ":1", 0, "", IParam::ShapePowCurve(2.),
                            IParam::kUnitCustom, nullptr);
    GetParam(4)->InitDouble("Mix", 100., 0., 100., 1., "%", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
    GetParam(5)->InitDouble("Output", 0., -20., 20., 0.1, "dB", 0, "", IParam::ShapeLinear(),
                            IParam::kUnitCustom, nullptr);
    GetParam(8)->InitInt("Bypass", 1, 0, 1, "", 0, "");
    GetParam(7)->InitInt("External Sidechain", 0, 0, 1, "", 0, "");
    GetParam(9)->InitInt("Oversampling", 0, 0, 1, "", 0, "");
    GetParam(9)->SetDisplayText(0.0, "Oversampling Off");
    GetParam(9)->SetDisplayText(1.0, "Oversampling On");
  }

  // Editor: a headless context with one knob per parameter 0 and 9, when asked for.
  void EnableEditor()
  {
    mMakeGraphicsFunc = [this]
    { return new iplug::igraphics::IGraphicsHeadless(*this, 416, 778, 60, 1.f); };
    mLayoutFunc = [](iplug::igraphics::IGraphics* pGraphics)
    {
      pGraphics->AttachControl(new TestKnob(iplug::igraphics::IRECT(10, 10, 60, 60), 0));
      pGraphics->AttachControl(new TestKnob(iplug::igraphics::IRECT(100, 10, 150, 60), 9));
    };
  }

  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override
  {
    const int n = mNParamCalls.load();
    if (n < static_cast<int>(mParamCalls.size()))
    {
      const iplug::IParam* p = GetParam(paramIdx);
      mParamCalls[static_cast<size_t>(n)] = {paramIdx, source, sampleOffset,
                                             std::this_thread::get_id(), p ? p->Value() : 0.0};
    }
    mNParamCalls.store(n + 1);
    IPlugVST3::OnParamChange(paramIdx, source, sampleOffset);
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    const int n = mNBlocks.load();
    if (n < static_cast<int>(mBlocks.size()))
    {
      BlockCall& call = mBlocks[static_cast<size_t>(n)];
      for (size_t c = 0; c < 4; ++c)
      {
        call.inputs[c] = inputs[c];
        call.firstInputs[c] = nFrames > 0 ? inputs[c][0] : 0.0;
      }
      for (size_t c = 0; c < 2; ++c)
      {
        call.outputs[c] = outputs[c];
        call.firstOutputs[c] = nFrames > 0 ? outputs[c][0] : 0.0;
      }
      call.nFrames = nFrames;
      call.thread = std::this_thread::get_id();
    }
    mNBlocks.store(n + 1);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < nFrames; ++i)
        outputs[c][i] = mGain * inputs[c][i];
    const int latency = mLatencyToSet.exchange(-1);
    if (latency >= 0)
      SetLatency(latency);
  }

  void OnReset() override { ++mNResets; }
  void OnIdle() override { ++mNIdles; }

  // The state of our plug-in: the editor record, then the parameters.
  bool SerializeState(iplug::IByteChunk& chunk) const override
  {
    SerializeEditorState(chunk);
    SerializeParams(chunk);
    return mSerializeResult;
  }
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override
  {
    return UnserializeParams(chunk, UnserializeEditorState(chunk, startPos));
  }

  int NParamCalls() const { return mNParamCalls.load(); }
  const ParamCall& GetParamCall(int i) const { return mParamCalls[static_cast<size_t>(i)]; }
  void ClearParamCalls() { mNParamCalls.store(0); }
  int NBlocks() const { return mNBlocks.load(); }
  const BlockCall& GetBlock(int i) const { return mBlocks[static_cast<size_t>(i)]; }
  const BlockCall& LastBlock() const { return GetBlock(NBlocks() - 1); }

  double mGain = 2.0;
  std::atomic<int> mLatencyToSet{-1}; // the next block calls SetLatency with it
  int mNResets = 0;
  int mNIdles = 0;
  bool mSerializeResult = true;

private:
  std::array<ParamCall, 512> mParamCalls{};
  std::atomic<int> mNParamCalls{0};
  std::array<BlockCall, 64> mBlocks{};
  std::atomic<int> mNBlocks{0};
};

// Holds one reference to a new plug-in.
using PlugPtr = Steinberg::IPtr<TestPlug>;
inline PlugPtr MakePlug()
{
  return PlugPtr::adopt(new TestPlug());
}

// A host run loop whose timers fire when the test says so.
class FakeRunLoop : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
  tresult registerEventHandler(Steinberg::Linux::IEventHandler*,
                               Steinberg::Linux::FileDescriptor) override
  {
    return Steinberg::kResultOk;
  }
  tresult unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
  {
    return Steinberg::kResultOk;
  }
  tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                        Steinberg::Linux::TimerInterval ms) override
  {
    if (mRefuseTimers || !handler)
      return Steinberg::kResultFalse;
    handler->addRef();
    mTimers.push_back({handler, ms});
    return Steinberg::kResultOk;
  }
  tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
  {
    for (auto it = mTimers.begin(); it != mTimers.end(); ++it)
    {
      if (it->handler == handler)
      {
        mTimers.erase(it);
        handler->release();
        return Steinberg::kResultOk;
      }
    }
    return Steinberg::kResultFalse;
  }
  ~FakeRunLoop() override
  {
    for (Timer& t : mTimers)
      t.handler->release();
  }

  // Main thread: one tick of every registered timer.
  void Fire()
  {
    const std::vector<Timer> timers = mTimers;
    for (const Timer& t : timers)
      t.handler->onTimer();
  }
  size_t NTimers() const { return mTimers.size(); }
  Steinberg::Linux::TimerInterval IntervalOf(size_t i) const { return mTimers[i].ms; }

  tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (obj && iid && Steinberg::answerInterface<Steinberg::Linux::IRunLoop>(this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  bool mRefuseTimers = false;

private:
  struct Timer
  {
    Steinberg::Linux::ITimerHandler* handler;
    Steinberg::Linux::TimerInterval ms;
  };
  std::vector<Timer> mTimers;
};

// The host context given to initialize: a name, and a run loop when one is set.
class HostContext : public Steinberg::FObject, public Vst::IHostApplication
{
public:
  explicit HostContext(const char16_t* name = u"Test Host", FakeRunLoop* runLoop = nullptr)
      : mName(name), mRunLoop(runLoop)
  {
  }
  // The context as initialize takes it.
  Steinberg::FUnknown* AsUnknown() { return static_cast<Steinberg::FObject*>(this); }

  tresult getName(Vst::String128 name) override
  {
    Steinberg::UString(name, 128).assign(mName.c_str());
    return Steinberg::kResultOk;
  }
  tresult createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
  {
    *obj = nullptr;
    return Steinberg::kResultFalse;
  }
  tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (!obj)
      return Steinberg::kInvalidArgument;
    if (iid && Steinberg::answerInterface<Vst::IHostApplication>(this, iid, obj))
      return Steinberg::kResultOk;
    if (iid && mRunLoop && Steinberg::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
      return mRunLoop->queryInterface(iid, obj);
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  std::u16string mName;
  Steinberg::IPtr<FakeRunLoop> mRunLoop;
};

// The host's frame around a view: records resize requests and may offer a run loop.
class FakeFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
  explicit FakeFrame(FakeRunLoop* runLoop = nullptr) : mRunLoop(runLoop) {}
  tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
  {
    mRequests.push_back(*newSize);
    if (!mAccept)
      return Steinberg::kResultFalse;
    view->onSize(newSize);
    return Steinberg::kResultOk;
  }
  tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (!obj)
      return Steinberg::kInvalidArgument;
    if (iid && Steinberg::answerInterface<Steinberg::IPlugFrame>(this, iid, obj))
      return Steinberg::kResultOk;
    if (iid && mRunLoop && Steinberg::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
      return mRunLoop->queryInterface(iid, obj);
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  std::vector<Steinberg::ViewRect> mRequests;
  bool mAccept = true;

private:
  Steinberg::IPtr<FakeRunLoop> mRunLoop;
};

// The host's side of one process call: buffers for the given buses (channels per bus), in
// both sample sizes, and the parameter changes. Allocated once, so that calls allocate nothing.
class HostBuffers
{
public:
  HostBuffers(std::vector<int> inputChannels, std::vector<int> outputChannels, int maxFrames)
      : mMaxFrames(maxFrames)
  {
    Allocate(inputChannels, mIn);
    Allocate(outputChannels, mOut);
    mInBuffers.resize(mIn.size());
    mOutBuffers.resize(mOut.size());
  }

  // Audio thread. The process data for a block of nFrames in that sample size.
  Vst::ProcessData& Data(int32 symbolicSampleSize, int nFrames)
  {
    auto fill = [&](std::vector<Bus>& buses, std::vector<Vst::AudioBusBuffers>& buffers)
    {
      for (size_t b = 0; b < buses.size(); ++b)
      {
        buffers[b].numChannels = static_cast<int32>(buses[b].p64.size());
        buffers[b].silenceFlags = 0;
        if (symbolicSampleSize == Vst::kSample64)
          buffers[b].channelBuffers64 = buses[b].p64.data();
        else
          buffers[b].channelBuffers32 = buses[b].p32.data();
      }
    };
    fill(mIn, mInBuffers);
    fill(mOut, mOutBuffers);
    mData = Vst::ProcessData{};
    mData.processMode = Vst::kRealtime;
    mData.symbolicSampleSize = symbolicSampleSize;
    mData.numSamples = nFrames;
    mData.numInputs = static_cast<int32>(mIn.size());
    mData.numOutputs = static_cast<int32>(mOut.size());
    mData.inputs = mInBuffers.empty() ? nullptr : mInBuffers.data();
    mData.outputs = mOutBuffers.empty() ? nullptr : mOutBuffers.data();
    mData.inputParameterChanges = &mChanges;
    return mData;
  }

  // Sample i of a channel; writing sets both sample sizes.
  double* In64(int bus, int ch) { return mIn[size_t(bus)].s64[size_t(ch)].data(); }
  float* In32(int bus, int ch) { return mIn[size_t(bus)].s32[size_t(ch)].data(); }
  double* Out64(int bus, int ch) { return mOut[size_t(bus)].s64[size_t(ch)].data(); }
  float* Out32(int bus, int ch) { return mOut[size_t(bus)].s32[size_t(ch)].data(); }
  void SetInput(int bus, int ch, int i, double value)
  {
    In64(bus, ch)[i] = value;
    In32(bus, ch)[i] = static_cast<float>(value);
  }
  // Fills every input channel: value = base + 100 * bus + 10 * channel + i / 1000.
  void FillInputs(double base = 1.0)
  {
    for (size_t b = 0; b < mIn.size(); ++b)
      for (size_t c = 0; c < mIn[b].s64.size(); ++c)
        for (int i = 0; i < mMaxFrames; ++i)
          SetInput(int(b), int(c), i, base + 100.0 * double(b) + 10.0 * double(c) + i / 1000.0);
  }
  void ClearOutputs()
  {
    for (Bus& bus : mOut)
    {
      for (auto& ch : bus.s64)
        std::fill(ch.begin(), ch.end(), 0.0);
      for (auto& ch : bus.s32)
        std::fill(ch.begin(), ch.end(), 0.f);
    }
  }

  harness::ParameterChanges& Changes() { return mChanges; }

private:
  struct Bus
  {
    std::vector<std::vector<double>> s64;
    std::vector<std::vector<float>> s32;
    std::vector<double*> p64;
    std::vector<float*> p32;
  };
  void Allocate(const std::vector<int>& channels, std::vector<Bus>& buses)
  {
    buses.resize(channels.size());
    for (size_t b = 0; b < channels.size(); ++b)
    {
      buses[b].s64.assign(size_t(channels[b]), std::vector<double>(size_t(mMaxFrames), 0.0));
      buses[b].s32.assign(size_t(channels[b]), std::vector<float>(size_t(mMaxFrames), 0.f));
      for (int c = 0; c < channels[b]; ++c)
      {
        buses[b].p64.push_back(buses[b].s64[size_t(c)].data());
        buses[b].p32.push_back(buses[b].s32[size_t(c)].data());
      }
    }
  }

  int mMaxFrames;
  std::vector<Bus> mIn;
  std::vector<Bus> mOut;
  std::vector<Vst::AudioBusBuffers> mInBuffers;
  std::vector<Vst::AudioBusBuffers> mOutBuffers;
  harness::ParameterChanges mChanges;
  Vst::ProcessData mData{};
};

// A host stream over fixed bytes whose answers the test scripts.
class ScriptedStream : public Steinberg::FObject, public Steinberg::IBStream
{
public:
  explicit ScriptedStream(std::vector<Steinberg::uint8> bytes) : mBytes(std::move(bytes)) {}

  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    ++mNReads;
    const int64_t start = mPos;
    const int64_t available = std::max<int64_t>(0, int64_t(mBytes.size()) - start);
    int32 count = int32(std::min<int64_t>(numBytes, available));
    if (mNReads == mFailingRead)
      count = std::min(count, mBytesOfFailingRead);
    if (mMaxPerRead > 0)
      count = std::min(count, mMaxPerRead);
    if (count > 0)
      std::memcpy(buffer, mBytes.data() + start, size_t(count));
    mPos += count;
    if (numBytesRead)
      *numBytesRead = count;
    if (mNReads == mFailingRead || mEveryReadFails)
      return Steinberg::kInternalError;
    return count == 0 && numBytes > 0 ? Steinberg::kResultFalse : Steinberg::kResultOk;
  }
  tresult write(void*, int32, int32*) override { return Steinberg::kNotImplemented; }
  tresult seek(Steinberg::int64 pos, int32 mode, Steinberg::int64* result) override
  {
    mSeeks.push_back(pos);
    if (mode != kIBSeekSet || pos < 0)
      return Steinberg::kInvalidArgument;
    mPos = pos;
    if (result)
      *result = pos;
    return Steinberg::kResultOk;
  }
  tresult tell(Steinberg::int64* pos) override
  {
    *pos = mPos;
    return Steinberg::kResultOk;
  }
  tresult queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (obj && iid && Steinberg::answerInterface<Steinberg::IBStream>(this, iid, obj))
      return Steinberg::kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(Steinberg::FObject)

  int mFailingRead = 0;          // this read (counted from 1) answers kInternalError...
  int32 mBytesOfFailingRead = 0; // ...delivering at most this many bytes
  bool mEveryReadFails = false;  // every read answers kInternalError, delivering its bytes
  int32 mMaxPerRead = 0;         // when > 0, no read delivers more
  std::vector<Steinberg::int64> mSeeks;
  int mNReads = 0;

private:
  std::vector<Steinberg::uint8> mBytes;
  Steinberg::int64 mPos = 0;
};

// Main thread: processing set up with these values, every audio bus activated, the component
// active and processing on.
inline void StartProcessing(TestPlug& plug, int32 symbolicSampleSize = Vst::kSample64,
                            double sampleRate = 48000.0, int32 maxBlock = 256)
{
  Vst::ProcessSetup setup{Vst::kRealtime, symbolicSampleSize, maxBlock, sampleRate};
  plug.setupProcessing(setup);
  for (Vst::BusDirection dir : {Vst::kInput, Vst::kOutput})
    for (int32 b = 0; b < plug.getBusCount(Vst::kAudio, dir); ++b)
      plug.activateBus(Vst::kAudio, dir, b, true);
  plug.setActive(true);
  plug.setProcessing(true);
}

// Text of a String128 as 8-bit.
inline std::string Ascii(const Vst::TChar* text)
{
  char buffer[128];
  Steinberg::UString(const_cast<Vst::TChar*>(text), 128).toAscii(buffer, sizeof(buffer));
  return buffer;
}

inline std::u16string Utf16(const char* text)
{
  return std::u16string(text, text + std::strlen(text));
}

} // namespace testing_vst3
