#pragma once

#include <atomic>
#include <vector>

#include "IPlugConfig.h"
#include "IPlugConstants.h"
#include "IPlugStructs.h"
#include "SampleConversion.h"
#include "WDL_String.h"

namespace iplug
{

// The audio-processing half of the framework: the channel I/O configurations parsed from the
// configuration's channel layout list, the channel slots that carry the host's buffers to
// ProcessBlock, the sample rate, block size and latency, and the host-bypass copy.
//
// Channel slots. There are as many input (output) slots as the largest total input (output)
// channel count of any configuration. Each slot owns a scratch buffer of block-size samples.
// A slot that is not connected, or connected without a host channel attached, hands its own
// buffer to ProcessBlock; on the input side that buffer then reads as zeros.
//
// Blocks longer than the block size. The scratch buffers hold GetBlockSize() samples, so
// ProcessBuffers splits a longer host block into consecutive sub-blocks of at most that many
// frames and calls ProcessBlock once for each; nothing is ever written past a buffer.
//
// Nothing called on the audio thread here allocates, locks, logs or throws.
class IPlugProcessor
{
public:
  // Main thread. Parses config.channelIOStr, creates the slots with scratch buffers of the
  // default block size, reserves the bypass delay line for max(maxLatency, config.latency)
  // samples and starts with config.latency.
  explicit IPlugProcessor(const Config& config, int maxLatency = kDefaultMaxLatency);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Audio thread. The plug-in's block routine: one pointer per input slot and per output slot,
  // each valid for nFrames samples (nFrames may be 0). The default copies input c to output c
  // and writes zeros to outputs without an input.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);

  // Main thread, while no block runs: processing was set up or stopped. Empty by default.
  virtual void OnReset();

  // Any thread. Reads a channel layout list: entries separated by blanks, each "inputs-outputs",
  // each side its buses in order separated by ".", each bus its channel count in decimal or "*"
  // for any count; a bus written as 0 is dropped (so "0" is a side without buses). An entry that
  // does not fit this grammar, or has a bus of more than kMaxBusChannels, is skipped. Replaces
  // channelIOList; the totals receive the largest total channel and bus counts of any entry.
  // Returns the number of entries read.
  static int ParseChannelIOStr(const char* IOStr, std::vector<IOConfig>& channelIOList,
                               int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                               int& totalNOutBuses);

  // Any thread. The parsed configurations, in list order.
  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  // Null when idx is out of range.
  const IOConfig* GetIOConfig(int idx) const;

  // Any thread. The largest number of buses of a direction in any configuration; the index of
  // the last configuration with that many goes to *pConfigIdxWithTheMostBuses (-1 if none).
  int MaxNBuses(ERoute direction, int* pConfigIdxWithTheMostBuses = nullptr) const;

  // Any thread. The largest channel count that bus busIdx of a direction has in any
  // configuration (0 when no configuration has that bus).
  int MaxNChannelsForBus(ERoute direction, int busIdx) const;

  // Any thread. Index of the first configuration whose buses have exactly these channel counts
  // (a "*" bus matches any count), position by position; -1 when none.
  int GetIOConfigWithChanCounts(const std::vector<int>& inputBuses,
                                const std::vector<int>& outputBuses) const;

  // Main thread. The name of a bus, given the number of buses of that direction: one input bus
  // "Input", two input buses "Main" and "Aux", one output bus "Output"; other counts
  // "Input %i" / "Output %i" with the bus index from 0.
  virtual void GetBusName(ERoute direction, int busIdx, int nBuses, WDL_String& name) const;

  // Any thread. The number of slots of a direction.
  int MaxNChannels(ERoute direction) const
  {
    return static_cast<int>(mChannelData[direction].size());
  }

  // Any thread. Connected slots of a direction.
  int NChannelsConnected(ERoute direction) const;
  // Any thread. False for an index out of range.
  bool IsChannelConnected(ERoute direction, int chIdx) const;

  // Audio thread or main thread (never during a block). Marks slots idx .. idx + n - 1 (cut to
  // the last slot) connected or not. Any change detaches the host channel, so the slot points
  // at its own buffer until AttachBuffers; an input slot that reads its own buffer as silence
  // gets that buffer cleared first if it holds samples.
  void SetChannelConnections(ERoute direction, int idx, int n, bool connected);

  // Audio thread. Attaches the host's 64-bit channels ppData[0 .. n - 1] to the connected slots
  // idx .. idx + n - 1 (cut to the last slot) for the coming ProcessBuffers or
  // PassThroughBuffers call; a null array or channel leaves the slot on its own buffer.
  void AttachBuffers(ERoute direction, int idx, int n, double** ppData, int nFrames);

  // Audio thread. The same for 32-bit channels: the slots keep the host's pointers and hand
  // their own buffers to ProcessBlock; ProcessBuffers(float, ...) converts the input samples
  // into them before each ProcessBlock call and the output samples back after it.
  void AttachBuffers(ERoute direction, int idx, int n, float** ppData, int nFrames);

  // Audio thread. Runs ProcessBlock over the attached channels (in sub-blocks of at most the
  // block size; once with 0 frames when nFrames <= 0).
  void ProcessBuffers(double, int nFrames);
  void ProcessBuffers(float, int nFrames);

  // Audio thread. The host's bypass: each connected output channel gets the attached input
  // channel of the same index, delayed by the current latency through the bypass delay line;
  // an output without an input gets zeros. ProcessBlock is not called.
  void PassThroughBuffers(double, int nFrames);
  void PassThroughBuffers(float, int nFrames);

  // Audio thread or main thread. Zero-fills every slot's own buffer (no allocation).
  void ClearScratchBuffers();

  // Any thread.
  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  // Main thread, while no block runs.
  void SetSampleRate(double sampleRate) { mSampleRate.store(sampleRate); }

  // Any thread.
  int GetBlockSize() const { return mBlockSize; }
  // Main thread, while no block runs. Resizes every slot's own buffer to blockSize samples (at
  // least 1) and zero-fills it; host channels are detached until the next AttachBuffers.
  void SetBlockSize(int blockSize);

  // Any thread. The latency reported to the host, in samples.
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }

  // Any thread. The latency that the settings in force now give: what the next processed block
  // will report. The framework takes it while no block runs, so that a host reading the latency
  // before the first block (at activation) reads the right one. By default the current latency.
  virtual int GetLatencyInForce() const { return GetLatency(); }

  // Any thread (the audio thread included: no allocation). Stores the latency (negative counts
  // as 0), sets the bypass delay line to that many samples and clears it. A latency above the
  // reserve is still stored and reported; only the delay line stops at the reserve.
  virtual void SetLatency(int latency);

  // Any thread. The room reserved for the bypass delay line, in samples.
  int GetMaxLatency() const { return mMaxLatency; }
  // Main thread, while no block runs. Reserves room for maxLatency samples and re-applies the
  // current latency.
  void SetMaxLatency(int maxLatency);

private:
  void ApplyLatency(int latency);
  void PrepareSilentInputs(bool floatProcessing);
  template <class SampleType>
  void PassThrough(SampleType* const* inputs, SampleType* const* outputs, int nFrames);

  std::vector<IOConfig> mIOConfigs;
  std::vector<IChannelData> mChannelData[2];
  std::vector<double*> mBlockPointers[2]; // what ProcessBlock receives, built per sub-block
  std::vector<double*> mPassInputs;       // pass-through channel views, sized once
  std::vector<double*> mPassOutputs;
  std::vector<float*> mPassInputsFloat;
  std::vector<float*> mPassOutputsFloat;

  std::atomic<double> mSampleRate{kDefaultSampleRate};
  int mBlockSize = 0;
  SampleVectors mSampleVectors = BestSampleVectors(); // for the 32-bit conversions

  std::atomic<int> mLatency{0};
  int mMaxLatency = 0;
  std::vector<double> mBypassDelay; // one ring of mMaxLatency samples per output slot
  int mBypassDelayLength = 0;       // samples in use, min(latency, reserve)
  int mBypassDelayPos = 0;
};

} // namespace iplug
