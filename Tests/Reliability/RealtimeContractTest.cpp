// The real-time rules, proven: thousands of process calls on an audio thread of their own, every
// parameter moving in every block, layouts changed between activations, latency changes, the
// host's bypass, both sample sizes; the guard fails the test on any heap allocation, free or
// lock on that thread while process() runs.

#include "RealtimeGuard.h"
#include "Support/DirectPlug.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using reliability::DirectPlug;
namespace guard = reliability::guard;

namespace
{

constexpr ParamID kHostBypass = 65536;

// Keeps the compiler from eliding an allocation whose result is unused.
void keep(void* p)
{
  asm volatile("" : : "r"(p) : "memory");
}

TEST(RealtimeGuard, SeesAllocationsFreesAndLocksOnlyWhereArmed)
{
  struct Case
  {
    const char* name;
    void (*action)();
  };
  const Case cases[] = {
      {"new and delete",
       []
       {
         int* p = new int(3);
         keep(p);
         delete p;
       }},
      {"vector growth", [] { std::vector<double>(100).push_back(1.0); }},
      {"malloc and free",
       []
       {
         void* p = std::malloc(16);
         keep(p);
         std::free(p);
       }},
      {"std::mutex",
       []
       {
         static std::mutex m;
         std::lock_guard<std::mutex> lock(m);
       }},
      {"pthread mutex",
       []
       {
         static pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
         pthread_mutex_lock(&m);
         pthread_mutex_unlock(&m);
       }},
  };
  for (const Case& c : cases)
  {
    guard::clear();
    c.action();
    EXPECT_EQ(guard::count(), 0) << c.name << " unarmed";
    {
      guard::Armed armed;
      c.action();
    }
    const long armed = guard::count();
    EXPECT_GE(armed, 2) << c.name << ": the call and its counterpart";
    EXPECT_NE(guard::firstViolation(), "");
    // Armed here, the same calls on another thread are not this thread's.
    std::atomic<int> step{0};
    std::thread other(
        [&]
        {
          while (step.load() == 0)
            std::this_thread::yield();
          c.action();
          step.store(2);
        });
    guard::arm();
    step.store(1);
    while (step.load() != 2)
      std::this_thread::yield();
    guard::disarm();
    other.join();
    EXPECT_EQ(guard::count(), armed) << c.name << " on another thread";
  }
  guard::clear();
}

// A small generator that allocates nothing, for the audio thread's own use.
struct Noise
{
  uint64 state;
  double next()
  {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0); // 0 .. 1
  }
};

struct Phase
{
  int layout; // index into acceptedLayouts()
  int32 sampleSize;
  double rate;
  int32 maxBlock;
  bool sidechainOn;
};

struct Tally
{
  long calls = 0;
  long nonOk = 0;
  long nonFinite = 0;
  long hostBypassBlocks = 0;
};

// The audio thread of one activation: `blocks` process calls, each with every parameter moving
// (several points per queue), the switches flipping now and then, and the host's bypass.
void runAudio(DirectPlug& p, const Phase& phase, int blocks, uint64 seed, Tally& tally)
{
  Noise noise{seed};
  bool hostBypass = false;
  for (int b = 0; b < blocks; ++b)
  {
    const int32 n = b % 17 == 0 ? 0 : 1 + static_cast<int32>(noise.next() * phase.maxBlock * 0.999);
    for (ParamID id = 0; id < 10; ++id)
      for (int point = 0; point < 3; ++point)
        p.changes.add(id, point * n / 3, noise.next());
    // The switches end on whole values, so that they really flip: latency changes follow.
    const int32 last = n > 0 ? n - 1 : 0;
    p.changes.add(ParamIndex::Oversampling, last, noise.next() < 0.5 ? 0.0 : 1.0);
    p.changes.add(ParamIndex::Bypass, last, noise.next() < 0.85 ? 1.0 : 0.0);
    p.changes.add(ParamIndex::ExternalSidechain, last, noise.next() < 0.5 ? 0.0 : 1.0);
    if (b % 23 == 0)
    {
      hostBypass = !hostBypass;
      p.changes.add(kHostBypass, 0, hostBypass ? 1.0 : 0.0);
    }
    tally.hostBypassBlocks += hostBypass ? 1 : 0;
    for (int bus = 0; bus < p.inputBuses(); ++bus)
      for (int c = 0; c < p.inputChannels(bus); ++c)
        for (int32 i = 0; i < n; ++i)
          p.setInput(bus, c, i, noise.next() * 1.6 - 0.8);

    guard::arm();
    const tresult result = p.process(n);
    guard::disarm();

    ++tally.calls;
    tally.nonOk += result == kResultOk ? 0 : 1;
    for (int c = 0; c < p.outputChannels(0); ++c)
      for (int32 i = 0; i < n; ++i)
        tally.nonFinite += std::isfinite(p.output(0, c, i)) ? 0 : 1;
  }
}

TEST(RealtimeContract, ProcessNeverAllocatesFreesOrLocks)
{
  DirectPlug p;
  ASSERT_TRUE(p.initialized);
  const auto layouts = reliability::acceptedLayouts();
  std::vector<Phase> phases;
  const double rates[] = {44100, 48000, 96000, 22050};
  const int32 maxBlocks[] = {512, 64, 1024, 7};
  for (int round = 0; round < 2; ++round)
    for (int l = 0; l < static_cast<int>(layouts.size()); ++l)
      for (int32 size : {kSample64, kSample32})
        phases.push_back(
            {l, size, rates[(l + round) % 4], maxBlocks[(l + round) % 4], (l + round) % 2 == 0});

  Tally tally;
  long restartsBefore = p.handler->restarts.load();
  uint64 seed = 1;
  guard::clear();
  for (const Phase& phase : phases)
  {
    SCOPED_TRACE(testing::Message() << "layout " << phase.layout << ", 64-bit "
                                    << (phase.sampleSize == kSample64) << ", rate " << phase.rate);
    // Main thread, between activations: inactive, new layout, new set-up, active again.
    ASSERT_TRUE(p.configure(&layouts[static_cast<size_t>(phase.layout)], phase.sampleSize,
                            phase.rate, phase.maxBlock, phase.sidechainOn));
    std::thread audio(runAudio, std::ref(p), std::cref(phase), 200, seed++, std::ref(tally));
    audio.join();
    ASSERT_EQ(guard::count(), 0) << guard::firstViolation();
  }
  p.stop();

  EXPECT_EQ(tally.calls, 200 * static_cast<long>(phases.size()));
  EXPECT_EQ(tally.nonOk, 0);
  EXPECT_EQ(tally.nonFinite, 0) << "finite input gives finite output";
  EXPECT_GT(tally.hostBypassBlocks, tally.calls / 4) << "the host's bypass took part";
  EXPECT_GT(p.handler->restarts.load() - restartsBefore, 100) << "the latency changed often";
  EXPECT_EQ(p.handler->lastRestartFlags.load(), kLatencyChanged);
  RecordProperty("processCalls", static_cast<int>(tally.calls));
}

} // namespace
