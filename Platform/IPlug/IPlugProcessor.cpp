/*
 * Parses a channel layout text into configurations, then carries audio between the host's buffers
 * and ProcessBlock through channel slots sized from them. SetChannelConnections comes before
 * AttachBuffers, which skips unconnected slots; ProcessBuffers or PassThroughBuffers of the same
 * sample type then uses the attached channels. The 64-bit path hands host pointers straight to
 * ProcessBlock, while the 32-bit path converts through the slots' scratch buffers. A slot holds at
 * most one host pointer, 64-bit or 32-bit, and an unconnected slot holds neither. Bypass runs
 * through delay rings, one per output slot, that share one position kept between blocks.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace iplug
{

namespace
{

// One side of an entry ("2.1", "*", "0"): appends its buses to config. False on bad syntax.
bool ParseSide(const char* begin, const char* end, ERoute direction, IOConfig& config)
{
  if (begin == end)
    return false;
  const char* bus = begin;
  // The loop also runs with bus equal to end, which happens only after a trailing dot: "2." then
  // yields an empty bus and fails. After a regular last bus, bus is end + 1 and the loop stops.
  while (bus <= end)
  {
    const char* busEnd = std::find(bus, end, '.');
    if (busEnd == bus)
      return false; // empty bus: "2..1", ".2", "2."
    if (busEnd - bus == 1 && *bus == '*')
    {
      config.AddBusInfo(direction, kWildcardChannels);
    }
    else
    {
      int nChans = 0;
      for (const char* c = bus; c < busEnd; ++c)
      {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
          return false;
        nChans = nChans * 10 + (*c - '0');
        // Checked after each digit, so a long run of digits is refused before nChans can overflow.
        if (nChans > kMaxBusChannels)
          return false;
      }
      if (nChans > 0)
        config.AddBusInfo(direction, nChans);
    }
    bus = busEnd + 1;
  }
  return true;
}

// Requires exactly one dash. On failure config may already hold buses from the valid part, so the
// caller has to drop it, as ParseChannelIOStr does with its local object.
bool ParseEntry(const char* begin, const char* end, IOConfig& config)
{
  const char* dash = std::find(begin, end, '-');
  if (dash == end || std::find(dash + 1, end, '-') != end)
    return false;
  return ParseSide(begin, dash, kInput, config) && ParseSide(dash + 1, end, kOutput, config);
}

} // namespace

IPlugProcessor::IPlugProcessor(const Config& config, int maxLatency)
{
  int totalNInChans = 0, totalNOutChans = 0, totalNInBuses = 0, totalNOutBuses = 0;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, totalNInChans, totalNOutChans, totalNInBuses,
                    totalNOutBuses);

  for (int route = kInput; route <= kOutput; ++route)
  {
    const int nSlots = route == kInput ? totalNInChans : totalNOutChans;
    mChannelData[route].resize(static_cast<size_t>(nSlots));
    mBlockPointers[route].resize(static_cast<size_t>(nSlots), nullptr);
  }
  // The input views also get the output count, because PassThrough indexes both arrays by output
  // channel. The size of mPassOutputs sets the number of delay rings too, so it must be final
  // before SetMaxLatency runs.
  mPassInputs.resize(static_cast<size_t>(totalNOutChans), nullptr);
  mPassOutputs.resize(static_cast<size_t>(totalNOutChans), nullptr);
  mPassInputsFloat.resize(static_cast<size_t>(totalNOutChans), nullptr);
  mPassOutputsFloat.resize(static_cast<size_t>(totalNOutChans), nullptr);

  SetBlockSize(kDefaultBlockSize);
  // Stored before SetMaxLatency, which re-applies whatever GetLatency returns.
  mLatency.store(std::max(config.latency, 0));
  SetMaxLatency(std::max(maxLatency, config.latency));
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int nIn = MaxNChannels(kInput);
  const int nOut = MaxNChannels(kOutput);
  for (int c = 0; c < nOut; ++c)
  {
    if (c < nIn)
    {
      if (outputs[c] != inputs[c])
        std::memmove(outputs[c], inputs[c], sizeof(double) * static_cast<size_t>(nFrames));
    }
    else
    {
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    }
  }
}

void IPlugProcessor::OnReset() {}

int IPlugProcessor::ParseChannelIOStr(const char* IOStr, std::vector<IOConfig>& channelIOList,
                                      int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                                      int& totalNOutBuses)
{
  channelIOList.clear();
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  if (!IOStr)
    return 0;

  const char* p = IOStr;
  while (*p)
  {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    const char* entry = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    if (entry == p)
      break;

    IOConfig config;
    if (!ParseEntry(entry, p, config))
      continue;
    // Each total is a separate maximum over the entries and need not come from one configuration:
    // "1-2 2-1" gives two input slots and two output slots.
    totalNInChans = std::max(totalNInChans, config.GetTotalNChannels(kInput));
    totalNOutChans = std::max(totalNOutChans, config.GetTotalNChannels(kOutput));
    totalNInBuses = std::max(totalNInBuses, config.NBuses(kInput));
    totalNOutBuses = std::max(totalNOutBuses, config.NBuses(kOutput));
    channelIOList.push_back(config);
  }
  return static_cast<int>(channelIOList.size());
}

const IOConfig* IPlugProcessor::GetIOConfig(int idx) const
{
  return idx >= 0 && idx < NIOConfigs() ? &mIOConfigs[static_cast<size_t>(idx)] : nullptr;
}

int IPlugProcessor::MaxNBuses(ERoute direction, int* pConfigIdxWithTheMostBuses) const
{
  int maxNBuses = 0;
  int configIdx = -1;
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const int nBuses = mIOConfigs[static_cast<size_t>(i)].NBuses(direction);
    // Ties go to the later configuration. Even zero buses count as a tie with the start value, so
    // the index stays -1 only when the list is empty.
    if (nBuses >= maxNBuses)
    {
      maxNBuses = nBuses;
      configIdx = i;
    }
  }
  if (pConfigIdxWithTheMostBuses)
    *pConfigIdxWithTheMostBuses = configIdx;
  return maxNBuses;
}

int IPlugProcessor::MaxNChannelsForBus(ERoute direction, int busIdx) const
{
  int maxNChans = 0;
  for (const IOConfig& config : mIOConfigs)
    maxNChans = std::max(maxNChans, config.NChansOnBusSAFE(direction, busIdx));
  return maxNChans;
}

int IPlugProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBuses,
                                              const std::vector<int>& outputBuses) const
{
  auto matches = [](const IOConfig& config, ERoute direction, const std::vector<int>& counts)
  {
    if (config.NBuses(direction) != static_cast<int>(counts.size()))
      return false;
    for (int b = 0; b < config.NBuses(direction); ++b)
    {
      const int nChans = config.NChansOnBusSAFE(direction, b);
      if (nChans != kWildcardChannels && nChans != counts[static_cast<size_t>(b)])
        return false;
    }
    return true;
  };

  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const IOConfig& config = mIOConfigs[static_cast<size_t>(i)];
    // The first match wins, so an earlier wildcard hides a later exact entry: with "*-2 1-2", one
    // input bus of 1 and one output bus of 2 give index 0.
    if (matches(config, kInput, inputBuses) && matches(config, kOutput, outputBuses))
      return i;
  }
  return -1;
}

void IPlugProcessor::GetBusName(ERoute direction, int busIdx, int nBuses, WDL_String& name) const
{
  if (direction == kInput)
  {
    if (nBuses == 1)
      name.Set("Input");
    else if (nBuses == 2)
      name.Set(busIdx == 0 ? "Main" : "Aux");
    else
      name.SetFormatted(0, "Input %i", busIdx);
  }
  else
  {
    if (nBuses == 1)
      name.Set("Output");
    else
      name.SetFormatted(0, "Output %i", busIdx);
  }
}

int IPlugProcessor::NChannelsConnected(ERoute direction) const
{
  int n = 0;
  for (const IChannelData& slot : mChannelData[direction])
    n += slot.mConnected ? 1 : 0;
  return n;
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  return chIdx >= 0 && chIdx < MaxNChannels(direction) &&
         mChannelData[direction][static_cast<size_t>(chIdx)].mConnected;
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int idx, int n, bool connected)
{
  const int first = std::max(idx, 0);
  const int last = std::min(idx + n, MaxNChannels(direction)); // exclusive
  for (int i = first; i < last; ++i)
  {
    IChannelData& slot = mChannelData[direction][static_cast<size_t>(i)];
    slot.mConnected = connected;
    slot.mHostData = nullptr;
    slot.mHostFloat = nullptr;
    slot.mData = slot.mScratchBuf.Get();
  }
}

void IPlugProcessor::AttachBuffers(ERoute direction, int idx, int n, double** ppData, int)
{
  const int first = std::max(idx, 0);
  const int last = std::min(idx + n, MaxNChannels(direction));
  for (int i = first; i < last; ++i)
  {
    IChannelData& slot = mChannelData[direction][static_cast<size_t>(i)];
    if (!slot.mConnected)
      continue;
    slot.mHostFloat = nullptr;
    // Counting from idx keeps channels aligned when the front is cut off: idx -1 with n 3 gives
    // slots 0 and 1 the channels ppData[1] and ppData[2].
    slot.mHostData = ppData ? ppData[i - idx] : nullptr;
    slot.mData = slot.mHostData ? slot.mHostData : slot.mScratchBuf.Get();
  }
}

void IPlugProcessor::AttachBuffers(ERoute direction, int idx, int n, float** ppData, int)
{
  const int first = std::max(idx, 0);
  const int last = std::min(idx + n, MaxNChannels(direction));
  for (int i = first; i < last; ++i)
  {
    IChannelData& slot = mChannelData[direction][static_cast<size_t>(i)];
    if (!slot.mConnected)
      continue;
    slot.mHostData = nullptr;
    slot.mHostFloat = ppData ? ppData[i - idx] : nullptr;
    // ProcessBlock works on doubles, so the slot stays on its own buffer and the 32-bit pointer is
    // kept aside for conversion and bypass.
    slot.mData = slot.mScratchBuf.Get();
  }
}

// Input slots whose own buffer serves as silence must read zeros; a buffer that held converted
// 32-bit samples is cleared once, on its first use as silence.
void IPlugProcessor::PrepareSilentInputs(bool floatProcessing)
{
  for (IChannelData& slot : mChannelData[kInput])
  {
    // For 64-bit processing a null mHostData is test enough, since an unconnected slot has none.
    // For 32-bit processing a slot holding only a 64-bit channel counts as silent too.
    const bool silent = floatProcessing ? !(slot.mConnected && slot.mHostFloat) : !slot.mHostData;
    if (silent && slot.mScratchDirty)
    {
      std::fill(slot.mScratchBuf.Get(), slot.mScratchBuf.Get() + slot.mScratchBuf.GetSize(), 0.0);
      slot.mScratchDirty = false;
    }
  }
}

void IPlugProcessor::ProcessBuffers(double, int nFrames)
{
  PrepareSilentInputs(false);
  int offset = 0;
  do
  {
    // With a block size of 512, 1000 frames run as 512 and 488. The lower bound of 0 turns a
    // negative nFrames into a single call with 0 frames.
    const int len = std::clamp(nFrames - offset, 0, mBlockSize);
    for (int route = kInput; route <= kOutput; ++route)
    {
      for (size_t c = 0; c < mChannelData[route].size(); ++c)
      {
        IChannelData& slot = mChannelData[route][c];
        // Only host pointers advance by offset; a scratch buffer has room for one sub-block and is
        // reused from its start.
        mBlockPointers[route][c] =
            slot.mHostData ? slot.mHostData + offset : slot.mScratchBuf.Get();
      }
    }
    ProcessBlock(mBlockPointers[kInput].data(), mBlockPointers[kOutput].data(), len);
    offset += len;
  } while (offset < nFrames);
}

void IPlugProcessor::ProcessBuffers(float, int nFrames)
{
  PrepareSilentInputs(true);
  int offset = 0;
  do
  {
    const int len = std::clamp(nFrames - offset, 0, mBlockSize);
    // All inputs of the sub-block are converted before any output is written back, so the host may
    // pass the same buffers for both.
    for (size_t c = 0; c < mChannelData[kInput].size(); ++c)
    {
      IChannelData& slot = mChannelData[kInput][c];
      double* own = slot.mScratchBuf.Get();
      if (slot.mConnected && slot.mHostFloat)
      {
        ConvertSamples(slot.mHostFloat + offset, own, len, mSampleVectors);
        slot.mScratchDirty = true;
      }
      mBlockPointers[kInput][c] = own;
    }
    // These buffers are not cleared, so samples that ProcessBlock leaves unwritten keep their
    // earlier content and still go to the host.
    for (size_t c = 0; c < mChannelData[kOutput].size(); ++c)
      mBlockPointers[kOutput][c] = mChannelData[kOutput][c].mScratchBuf.Get();

    ProcessBlock(mBlockPointers[kInput].data(), mBlockPointers[kOutput].data(), len);

    for (IChannelData& slot : mChannelData[kOutput])
    {
      if (!slot.mConnected || !slot.mHostFloat)
        continue;
      ConvertSamples(slot.mScratchBuf.Get(), slot.mHostFloat + offset, len, mSampleVectors);
    }
    offset += len;
  } while (offset < nFrames);
}

template <class SampleType>
void IPlugProcessor::PassThrough(SampleType* const* inputs, SampleType* const* outputs, int nFrames)
{
  if (nFrames <= 0)
    return;
  const int length = mBypassDelayLength;
  int pos = mBypassDelayPos;
  for (size_t c = 0; c < mPassOutputs.size(); ++c)
  {
    const SampleType* in = inputs[c];
    SampleType* out = outputs[c];
    double* ring = mBypassDelay.data() + c * static_cast<size_t>(mMaxLatency);
    // Each channel restarts from the shared position and advances by the same number of frames, so
    // the rings stay in step and the last pos holds for all of them.
    pos = mBypassDelayPos;
    for (int i = 0; i < nFrames; ++i)
    {
      // Read the input before writing the output: the host may pass one buffer for both.
      const double x = in ? static_cast<double>(in[i]) : 0.0;
      double y = x;
      if (length > 0)
      {
        // The entry at pos is the sample from length frames ago, so it is read before being
        // overwritten: from a cleared ring of length 3, inputs a, b, c, d come out as 0, 0, 0, a.
        y = ring[pos];
        ring[pos] = x;
        if (++pos == length)
          pos = 0;
      }
      // The ring has advanced even when the output is missing, and has taken in zeros when the
      // input is missing, so a channel connected later finds its delay in step.
      if (out)
        out[i] = in ? static_cast<SampleType>(y) : SampleType(0);
    }
  }
  // Without outputs the loop above never moves pos, so it is computed: length 100, position 90 and
  // 64 frames give 54. The wider type keeps the sum from overflowing.
  if (mPassOutputs.empty() && length > 0)
    pos = static_cast<int>((static_cast<long long>(mBypassDelayPos) + nFrames) % length);
  mBypassDelayPos = length > 0 ? pos : 0;
}

void IPlugProcessor::PassThroughBuffers(double, int nFrames)
{
  const std::vector<IChannelData>& ins = mChannelData[kInput];
  const std::vector<IChannelData>& outs = mChannelData[kOutput];
  for (size_t c = 0; c < outs.size(); ++c)
  {
    mPassOutputs[c] = outs[c].mConnected ? outs[c].mHostData : nullptr;
    // An index beyond the input slots becomes null, which PassThrough turns into silence: with one
    // input and two outputs, the second output gets zeros.
    mPassInputs[c] = c < ins.size() && ins[c].mConnected ? ins[c].mHostData : nullptr;
  }
  PassThrough(mPassInputs.data(), mPassOutputs.data(), nFrames);
}

void IPlugProcessor::PassThroughBuffers(float, int nFrames)
{
  const std::vector<IChannelData>& ins = mChannelData[kInput];
  const std::vector<IChannelData>& outs = mChannelData[kOutput];
  for (size_t c = 0; c < outs.size(); ++c)
  {
    mPassOutputsFloat[c] = outs[c].mConnected ? outs[c].mHostFloat : nullptr;
    mPassInputsFloat[c] = c < ins.size() && ins[c].mConnected ? ins[c].mHostFloat : nullptr;
  }
  PassThrough(mPassInputsFloat.data(), mPassOutputsFloat.data(), nFrames);
}

void IPlugProcessor::ClearScratchBuffers()
{
  for (auto& slots : mChannelData)
  {
    for (IChannelData& slot : slots)
    {
      std::fill(slot.mScratchBuf.Get(), slot.mScratchBuf.Get() + slot.mScratchBuf.GetSize(), 0.0);
      slot.mScratchDirty = false;
    }
  }
}

void IPlugProcessor::SetBlockSize(int blockSize)
{
  // ProcessBuffers advances by at most this many frames, so a block size of 0 would keep its loop
  // from ever ending.
  mBlockSize = std::max(blockSize, 1);
  for (auto& slots : mChannelData)
  {
    for (IChannelData& slot : slots)
    {
      slot.mScratchBuf.Resize(mBlockSize);
      slot.mHostData = nullptr;
      slot.mHostFloat = nullptr;
      // Taken after Resize, which may have moved the buffer.
      slot.mData = slot.mScratchBuf.Get();
    }
  }
  ClearScratchBuffers();
}

void IPlugProcessor::SetLatency(int latency)
{
  ApplyLatency(latency);
}

void IPlugProcessor::ApplyLatency(int latency)
{
  const int stored = std::max(latency, 0);
  mLatency.store(stored);
  // Capped because a ring has no more room: latency 5000 with 4096 reserved is reported as 5000
  // but delays the bypass by 4096.
  mBypassDelayLength = std::min(stored, mMaxLatency);
  mBypassDelayPos = 0;
  for (size_t c = 0; c < mPassOutputs.size(); ++c)
  {
    // Rings lie mMaxLatency apart whatever length is in use, and only the used part is cleared
    // because PassThrough goes no further. This happens even when the latency is unchanged, so the
    // bypass then starts again with that many zeros.
    double* ring = mBypassDelay.data() + c * static_cast<size_t>(mMaxLatency);
    std::fill(ring, ring + mBypassDelayLength, 0.0);
  }
}

void IPlugProcessor::SetMaxLatency(int maxLatency)
{
  mMaxLatency = std::max(maxLatency, 0);
  mBypassDelay.assign(mPassOutputs.size() * static_cast<size_t>(mMaxLatency), 0.0);
  // Cuts the length in use to the new reserve; an old, longer one would run past a smaller ring.
  // The full latency stays stored, so a larger reserve later restores the full delay.
  ApplyLatency(GetLatency());
}

} // namespace iplug
