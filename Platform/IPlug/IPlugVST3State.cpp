#include "IPlugVST3State.h"

#include <algorithm>

#include "IPlugStructs.h"
#include "IPluginBase.h"

using namespace Steinberg;

namespace iplug
{

namespace
{

// One write of numBytes that the stream must take whole. A stream that leaves the count alone
// has taken everything it did not refuse.
bool WriteWhole(IBStream* pState, void* pData, int32 numBytes)
{
  int32 written = numBytes;
  return pState->write(pData, numBytes, &written) == kResultOk && written == numBytes;
}

} // namespace

tresult IPlugVST3State::GetState(const IPluginBase& plug, IBStream* pState, bool hostBypass)
{
  IByteChunk chunk;
  if (!plug.SerializeState(chunk))
    return kResultFalse;
  if (!WriteWhole(pState, chunk.GetData(), chunk.Size()))
    return kResultFalse;
  int32 flag = hostBypass ? 1 : 0;
  if (!WriteWhole(pState, &flag, static_cast<int32>(sizeof(flag))))
    return kResultFalse;
  return kResultOk;
}

bool IPlugVST3State::SetState(IPluginBase& plug, IBStream* pState, EHost host,
                              int32& hostBypassFlag)
{
  IByteChunk chunk;
  char buffer[kBytesPerBlock];
  for (;;)
  {
    int32 bytesRead = 0;
    const tresult status = pState->read(buffer, kBytesPerBlock, &bytesRead);
    // WaveLab answers its reads with an error status although it delivers the bytes.
    if (bytesRead <= 0 || (status != kResultOk && host != kHostWaveLab))
      break;
    chunk.PutBytes(buffer, std::min(bytesRead, kBytesPerBlock));
  }

  const int pos = plug.UnserializeState(chunk, 0);
  // The state ended early: there is no position at which the flag could be.
  if (pos < 0)
    return false;

  pState->seek(pos, IBStream::kIBSeekSet, nullptr);
  int32 flag = 0;
  if (pState->read(&flag, static_cast<int32>(sizeof(flag)), nullptr) != kResultOk)
    return false;
  hostBypassFlag = flag;
  return true;
}

} // namespace iplug
