#pragma once

#include <iterator>
#include <vector>

#include "IPlugProcessor.h"
#include "TovrelParams.h"

inline iplug::Config MakeConfig(const char* channelIO, int latency = 0)
{
  return iplug::Config(10, 1, channelIO, "Tovrel", "Tovrel", "Quillmere", 0x10000,
                       0x54767231 /* Tvr1 */, 0x516D7265 /* Qmre */, latency, false, false, false,
                       true, iplug::kEffect, true, 416, 778, 208, 832, 389, 1556, false,
                       "com.quillmere.vst3.Tovrel");
}

// A processor whose block routine records what it was given and writes
// output c = gain * input c + offset, so that tests can see where samples went.
class TestProcessor : public iplug::IPlugProcessor
{
public:
  struct Call
  {
    std::vector<double*> inputs;
    std::vector<double*> outputs;
    std::vector<double> firstInputs; // inputs[c][0] at the call, when nFrames > 0
    int nFrames;
  };

  explicit TestProcessor(const char* channelIO = kTovrelChannelIO, int maxLatency = 64)
      : IPlugProcessor(MakeConfig(channelIO), maxLatency)
  {
    for (Call& call : mCallStore)
    {
      call.inputs.resize(static_cast<size_t>(MaxNChannels(iplug::kInput)));
      call.outputs.resize(static_cast<size_t>(MaxNChannels(iplug::kOutput)));
      call.firstInputs.resize(call.inputs.size());
    }
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    if (mNCalls < static_cast<int>(std::size(mCallStore)))
    {
      Call& call = mCallStore[mNCalls];
      for (size_t c = 0; c < call.inputs.size(); ++c)
      {
        call.inputs[c] = inputs[c];
        call.firstInputs[c] = nFrames > 0 ? inputs[c][0] : 0.0;
      }
      for (size_t c = 0; c < call.outputs.size(); ++c)
        call.outputs[c] = outputs[c];
      call.nFrames = nFrames;
    }
    ++mNCalls;
    const size_t nIn = static_cast<size_t>(MaxNChannels(iplug::kInput));
    for (size_t c = 0; c < static_cast<size_t>(MaxNChannels(iplug::kOutput)); ++c)
      for (int i = 0; i < nFrames; ++i)
        outputs[c][i] = (c < nIn ? mGain * inputs[c][i] : 0.0) + mOffset;
  }

  const Call& GetCall(int i) const { return mCallStore[i]; }
  int NCalls() const { return mNCalls; }
  void ResetCalls() { mNCalls = 0; }

  double mGain = 2.0;
  double mOffset = 0.0;

private:
  Call mCallStore[16]; // fixed, so that recording allocates nothing during a block
  int mNCalls = 0;
};
