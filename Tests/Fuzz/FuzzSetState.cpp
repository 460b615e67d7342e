// Loading state from arbitrary bytes through a stream that misbehaves as the input says: short
// reads, error answers (with or without bytes), seeks that fail or land elsewhere, a failing
// tell, and hosts whose names change the framework's reading. Afterwards the state saved must be
// whole and stable (save, load, save gives the same bytes), and a block must process.

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "IBStream.h"
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// A stream over the given bytes whose answers follow a behaviour drawn from the input.
class HostileStream : public FObject, public IBStream
{
public:
  struct Behaviour
  {
    int32 maxRead = 128; // bytes delivered per read at most (short reads below the request)
    int errorAfter = -1; // reads answered normally before the errors start; -1: never
    bool errorKeepsBytes = false; // an error answer still delivers the bytes
    bool seekFails = false;
    int64 seekShift = 0; // a seek that answers success lands this far off
    bool tellFails = false;
  };

  HostileStream(std::vector<uint8> bytes, const Behaviour& b) : content(std::move(bytes)), how(b) {}

  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    if (numBytesRead)
      *numBytesRead = 0;
    if (!buffer || numBytes < 0)
      return kInvalidArgument;
    const bool error = how.errorAfter >= 0 && reads++ >= how.errorAfter;
    if (error && !how.errorKeepsBytes)
      return kResultFalse;
    const int64 available = position < static_cast<int64>(content.size())
                                ? static_cast<int64>(content.size()) - position
                                : 0;
    const int32 n = static_cast<int32>(std::min<int64>({available, numBytes, how.maxRead}));
    if (n > 0)
      std::memcpy(buffer, content.data() + position, static_cast<size_t>(n));
    position += n;
    if (numBytesRead)
      *numBytesRead = n;
    return error || n == 0 ? kResultFalse : kResultOk;
  }

  tresult write(void*, int32, int32* numBytesWritten) override
  {
    if (numBytesWritten)
      *numBytesWritten = 0;
    return kResultFalse;
  }

  tresult seek(int64 pos, int32 mode, int64* result) override
  {
    if (how.seekFails)
      return kResultFalse;
    int64 base = 0;
    if (mode == kIBSeekCur)
      base = position;
    else if (mode == kIBSeekEnd)
      base = static_cast<int64>(content.size());
    else if (mode != kIBSeekSet)
      return kInvalidArgument;
    const int64 target = base + pos + how.seekShift;
    position = target < 0 ? 0 : target;
    if (result)
      *result = position;
    return kResultOk;
  }

  tresult tell(int64* pos) override
  {
    if (how.tellFails || !pos)
      return kResultFalse;
    *pos = position;
    return kResultOk;
  }

  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (obj && iid && answerInterfaces<IBStream>(this, iid, obj))
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(FObject)

private:
  std::vector<uint8> content;
  Behaviour how;
  int64 position = 0;
  int reads = 0;
};

std::vector<uint8> save(Tovrel& plug)
{
  auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
  if (plug.getState(stream.get()) != kResultOk)
    fuzz::Plug::fail("getState failed");
  if (stream->bytes().size() != 96)
    fuzz::Plug::fail("a saved state is not 96 bytes");
  return stream->bytes();
}

tresult load(Tovrel& plug, const std::vector<uint8>& bytes)
{
  auto stream =
      IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), static_cast<int64>(bytes.size())));
  return plug.setState(stream.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::Input in(data, size);
  fuzz::Plug p(in.pick(fuzz::kHostNames));

  HostileStream::Behaviour how;
  const uint8_t shape = in.byte();
  if (shape & 1)
    how.maxRead = 1 + in.byte() % 130;
  if (shape & 2)
    how.errorAfter = in.byte() % 4;
  how.errorKeepsBytes = (shape & 4) != 0;
  how.seekFails = (shape & 8) != 0;
  if (shape & 16)
    how.seekShift = static_cast<int8_t>(in.byte());
  how.tellFails = (shape & 32) != 0;
  const bool processFirst = (shape & 64) != 0;

  if (processFirst)
  {
    ProcessSetup setup{kRealtime, kSample64, 64, 48000};
    p.plug->setupProcessing(setup);
    p.plug->setActive(true);
  }

  // The rest of the input is the state, sometimes twice in a row (a second load on top).
  const uint8_t* rest = data + (size - in.remaining());
  std::vector<uint8> bytes(rest, rest + in.remaining());
  const int loads = 1 + (shape >> 7);
  for (int l = 0; l < loads; ++l)
  {
    auto stream = IPtr<HostileStream>::adopt(new HostileStream(bytes, how));
    p.plug->setState(stream.get());
  }

  // Whatever was loaded, the state saved is whole and survives a round trip unchanged.
  const std::vector<uint8> first = save(*p.plug);
  if (load(*p.plug, first) != kResultOk)
    fuzz::Plug::fail("a saved state did not load");
  if (save(*p.plug) != first)
    fuzz::Plug::fail("save, load, save changed the state");

  // The loaded values reach the audio path.
  if (!processFirst)
  {
    ProcessSetup setup{kRealtime, kSample64, 64, 48000};
    p.plug->setupProcessing(setup);
    p.plug->setActive(true);
  }
  fuzz::Buffers buffers;
  buffers.build(fuzz::busChannels(*p.plug, kInput), fuzz::busChannels(*p.plug, kOutput), 64, true);
  for (int b = 0; b < buffers.inputBuses(); ++b)
    for (int c = 0; c < buffers.inputChannels(b); ++c)
      for (int i = 0; i < 64; ++i)
        buffers.setInput(b, c, i, 0.25 * ((i % 16) - 8) / 8.0);
  p.plug->setProcessing(true);
  if (p.plug->process(buffers.data) != kResultOk)
    fuzz::Plug::fail("process after a load did not answer kResultOk");
  return 0;
}
