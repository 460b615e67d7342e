// The main thread and the audio thread at once, as far as the concurrency rules allow: while one
// thread processes blocks with host automation, the main thread edits parameters as the editor
// does, writes and queries them through the controller, hands the meter to the editor, and
// saves and loads the state; and a latency change on the audio thread while the main thread
// drops the run loop that would have delivered its restart. Built with ThreadSanitizer, any data
// race fails the run.

#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "IPlugView.h"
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

// Spins for about n steps; the two threads' spins shift where they meet.
void spin(unsigned n)
{
  std::atomic<unsigned> sink{0};
  for (unsigned i = 0; i < n; ++i)
    sink.fetch_add(1, std::memory_order_relaxed);
}

// Every round: a view's frame offers the run loop, then at once the audio thread ends a block
// whose latency differs from the last (a restart to be sent) while the main thread drops the
// frame, and with it the run loop. Whichever order they meet in, exactly one restart reaches the
// host by the end of the round: from the drop, or from the audio thread finding no run loop.
TEST(Concurrency, ALatencyRestartIsNeverLostWhileTheRunLoopGoes)
{
  DirectPlug p;
  ASSERT_TRUE(p.initialized);
  ASSERT_TRUE(p.configure(nullptr, kSample64, 48000, 64, true));
  auto loop = IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  auto frame = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
  auto view = IPtr<IPlugView>::adopt(p.plug->createView("editor"));
  ASSERT_TRUE(view);

  // A lost restart needs the audio thread held up between two instructions; about one round in
  // 20 000 shows it where the hand-over is not lossless.
  constexpr int kRounds = 40000;
  std::atomic<int> go{0};
  std::atomic<int> done{0};
  std::thread audio(
      [&]
      {
        unsigned seed = 11;
        for (int r = 1; r <= kRounds; ++r)
        {
          seed = seed * 1103515245u + 12345u;
          while (go.load() < r)
          {
          }
          spin((seed >> 16) % 400);
          // "Oversampling" on in odd rounds, off in even ones: 64, 0, 64, ...
          p.changes.add(ParamIndex::Oversampling, 0, r % 2 == 1 ? 1.0 : 0.0);
          p.process(16);
          done.store(r);
        }
      });

  unsigned seed = 5;
  int lost = 0, doubled = 0, firstBadRound = 0;
  int blockFirst = 0, dropFirst = 0; // which was over when the drop returned
  for (int r = 1; r <= kRounds; ++r)
  {
    seed = seed * 1103515245u + 12345u;
    view->setFrame(frame.get());
    const long before = p.handler->restarts.load();
    go.store(r);
    spin((seed >> 16) % 4000);
    view->setFrame(nullptr);
    (done.load() >= r ? blockFirst : dropFirst)++;
    while (done.load() < r)
    {
    }
    const long sent = p.handler->restarts.load() - before;
    lost += sent < 1 ? 1 : 0;
    doubled += sent > 1 ? 1 : 0;
    if (sent != 1 && firstBadRound == 0)
      firstBadRound = r;
  }
  audio.join();

  // Both orders were tried.
  EXPECT_GT(blockFirst, 0);
  EXPECT_GT(dropFirst, 0);
  EXPECT_EQ(lost, 0) << "first at round " << firstBadRound;
  EXPECT_EQ(doubled, 0) << "first at round " << firstBadRound;
  EXPECT_EQ(p.plug->getLatencySamples(), 0u);
  EXPECT_EQ(p.handler->lastRestartFlags.load(), kLatencyChanged);
  EXPECT_EQ(loop->timerCount(), 0u);
}

} // namespace
