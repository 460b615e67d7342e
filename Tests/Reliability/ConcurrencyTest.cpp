// The main thread and the audio thread at once, as far as the concurrency rules allow: while one
// thread processes blocks with host automation, the main thread edits parameters as the editor
// does, writes and queries them through the controller, hands the meter to the editor, and
// saves and loads the state. Built with ThreadSanitizer, any data race fails the run.

#include "MemoryStream.h"
#include "Support/DirectPlug.h"
#include "UString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using reliability::DirectPlug;

namespace
{

struct AudioTally
{
  std::atomic<long> blocks{0};
  long nonOk = 0;
  long nonFinite = 0;
};

// The audio thread: blocks of varying size with host automation of every parameter, until told
// to stop.
void processUntil(DirectPlug& p, const std::atomic<bool>& stop, AudioTally& tally)
{
  unsigned seed = 7;
  auto next = [&seed]
  {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
  };
  while (!stop.load())
  {
    const int32 n = 1 + static_cast<int32>(next() * 255);
    for (ParamID id = 0; id < 10; ++id)
      if (next() < 0.3)
        p.changes.add(id, 0, id >= 7 ? std::round(next()) : next());
    for (int bus = 0; bus < p.inputBuses(); ++bus)
      for (int c = 0; c < p.inputChannels(bus); ++c)
        for (int32 i = 0; i < n; ++i)
          p.setInput(bus, c, i, next() - 0.5);
    tally.nonOk += p.process(n) == kResultOk ? 0 : 1;
    for (int c = 0; c < p.outputChannels(0); ++c)
      for (int32 i = 0; i < n; ++i)
        tally.nonFinite += std::isfinite(p.output(0, c, i)) ? 0 : 1;
    tally.blocks.fetch_add(1);
  }
}

TEST(Concurrency, MainThreadWorkDuringProcessing)
{
  DirectPlug p;
  ASSERT_TRUE(p.initialized);
  for (int32 size : {kSample64, kSample32})
  {
    SCOPED_TRACE(testing::Message() << "64-bit " << (size == kSample64));
    ASSERT_TRUE(p.configure(nullptr, size, 48000, 256, true));
    std::atomic<bool> stop{false};
    AudioTally tally;
    std::thread audio(processUntil, std::ref(p), std::cref(stop), std::ref(tally));

    // At least 300 rounds, and on until the audio thread has run 1000 blocks alongside.
    long loadsOk = 0, savesOk = 0, queries = 0;
    int rounds = 0;
    for (int r = 0; r < 300 || tally.blocks.load() < 1000; ++r, ++rounds)
    {
      const int idx = r % 10;
      const double v = (r % 7) / 6.0;
      // As the editor: a gesture, the value to the host and the parameter, the reaction here.
      p.plug->BeginInformHostOfParamChangeFromUI(idx);
      p.plug->SendParameterValueFromUI(idx, v);
      p.plug->EndInformHostOfParamChangeFromUI(idx);
      p.plug->SetParameterValue((idx + 3) % 10, 1.0 - v);
      p.plug->OnIdle();

      // As the host's controller side.
      p.plug->setParamNormalized(static_cast<ParamID>((idx + 5) % 10), v);
      ParameterInfo info{};
      String128 text{};
      for (int32 i = 0; i < p.plug->getParameterCount(); ++i)
      {
        p.plug->getParameterInfo(i, info);
        const ParamValue now = p.plug->getParamNormalized(info.id);
        p.plug->getParamStringByValue(info.id, now, text);
        ParamValue back = 0;
        p.plug->getParamValueByString(info.id, text, back);
        p.plug->normalizedParamToPlain(info.id, now);
        ++queries;
      }
      p.plug->getLatencySamples();

      // Save and load.
      auto saved = IPtr<MemoryStream>::adopt(new MemoryStream());
      savesOk += p.plug->getState(saved.get()) == kResultOk && saved->bytes().size() == 96;
      saved->seek(0, IBStream::kIBSeekSet, nullptr);
      loadsOk += p.plug->setState(saved.get()) == kResultOk;
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(savesOk, rounds);
    EXPECT_EQ(loadsOk, rounds);
    EXPECT_EQ(queries, rounds * 11L);
    EXPECT_GE(tally.blocks.load(), 1000);
    EXPECT_EQ(tally.nonOk, 0);
    EXPECT_EQ(tally.nonFinite, 0);

    // Quiet again: a load now sets exactly what it carries.
    auto saved = IPtr<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(p.plug->getState(saved.get()), kResultOk);
    std::vector<uint8> bytes = saved->bytes();
    const double mix = 37.0;
    std::memcpy(bytes.data() + 44, &mix, sizeof(mix));
    auto edited =
        IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), static_cast<int64>(bytes.size())));
    ASSERT_EQ(p.plug->setState(edited.get()), kResultOk);
    EXPECT_EQ(p.plug->GetParam(ParamIndex::Mix)->Value(), mix);
  }
}

} // namespace
