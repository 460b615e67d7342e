#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "Harness/ComponentHandler.h"
#include "TestSupport.h"

// This test binary counts calls of the C allocator (which operator new also reaches) and of
// the mutex functions, while counting is on. The real functions are glibc's. Sanitizers bring
// allocators of their own, so the counting is left out of sanitized builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVREL_COUNTING 0
#else
#define TOVREL_COUNTING 1
#endif

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

#if TOVREL_COUNTING
void CountAllocation()
{
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void CountLock()
{
  if (gCounting.load(std::memory_order_relaxed))
    gLocks.fetch_add(1, std::memory_order_relaxed);
}
#endif
} // namespace

#if TOVREL_COUNTING
extern "C"
{
  void* __libc_malloc(size_t size);
  void* __libc_calloc(size_t n, size_t size);
  void* __libc_realloc(void* p, size_t size);
  void* __libc_memalign(size_t alignment, size_t size);
  int tovrel_real_mutex_lock(pthread_mutex_t* mutex);
  int tovrel_real_mutex_trylock(pthread_mutex_t* mutex);
  __asm__(".symver tovrel_real_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");
  __asm__(".symver tovrel_real_mutex_trylock,__pthread_mutex_trylock@GLIBC_2.2.5");

  void* malloc(size_t size)
  {
    CountAllocation();
    return __libc_malloc(size);
  }
  void* calloc(size_t n, size_t size)
  {
    CountAllocation();
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, size_t size)
  {
    CountAllocation();
    return __libc_realloc(p, size);
  }
  void* aligned_alloc(size_t alignment, size_t size)
  {
    CountAllocation();
    return __libc_memalign(alignment, size);
  }
  int posix_memalign(void** out, size_t alignment, size_t size)
  {
    CountAllocation();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
  }
  int pthread_mutex_lock(pthread_mutex_t* mutex)
  {
    CountLock();
    return tovrel_real_mutex_lock(mutex);
  }
  int pthread_mutex_trylock(pthread_mutex_t* mutex)
  {
    CountLock();
    return tovrel_real_mutex_trylock(mutex);
  }
}
#endif

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct Counts
{
  long allocations;
  long locks;
};

template <class F>
Counts CountDuring(F&& section)
{
  gAllocations.store(0);
  gLocks.store(0);
  gCounting.store(true);
  section();
  gCounting.store(false);
  return {gAllocations.load(), gLocks.load()};
}

TEST(Allocation, TheCountersSeeAllocationsAndLocks)
{
  if (!TOVREL_COUNTING)
    GTEST_SKIP() << "no counting in sanitized builds";
  std::mutex mutex;
  const Counts counts = CountDuring(
      [&]
      {
        std::lock_guard lock(mutex);
        auto* p = new std::vector<int>(100);
        delete p;
      });
  EXPECT_EQ(counts.locks, 1);
  EXPECT_EQ(counts.allocations, 2);
}

class SteadyState : public ::testing::TestWithParam<int32>
{
protected:
  void SetUp() override
  {
    auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host", runLoop.get()));
    ASSERT_EQ(plug->initialize(context->AsUnknown()), kResultOk);
    plug->setComponentHandler(handler.get());
    StartProcessing(*plug, GetParam(), 48000.0, 128);
    // The changes a busy host sends with every block, switches and the host's bypass included.
    for (ParamID id : {0u, 3u, 4u, 7u, 9u})
    {
      buffers.Changes().add(id, 0, 0.2);
      buffers.Changes().add(id, 64, 0.8);
    }
    buffers.Changes().add(65536, 0, 0.0);
    buffers.FillInputs();
    // Warm up: every path once before counting.
    Run(8);
  }
  void TearDown() override
  {
    plug->setProcessing(false);
    plug->terminate();
  }

  // Blocks with the sidechain switched on and off, the latency changing from the block
  // routine, and the host's bypass on for some of them.
  void Run(int nBlocks)
  {
    for (int b = 0; b < nBlocks; ++b)
    {
      plug->activateBus(kAudio, kInput, 1, b % 3 != 0);
      plug->mLatencyToSet.store(b % 2 ? 64 : 0);
      harness::ParamValueQueue* hostBypass = buffers.Changes().find(65536);
      hostBypass->reset(65536);
      int32 index = 0;
      hostBypass->addPoint(0, b % 4 == 3 ? 1.0 : 0.0, index);
      plug->process(buffers.Data(GetParam(), b % 5 == 4 ? 0 : 128));
    }
  }

  PlugPtr plug = MakePlug();
  IPtr<harness::ComponentHandler> handler =
      IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  IPtr<FakeRunLoop> runLoop = IPtr<FakeRunLoop>::adopt(new FakeRunLoop());
  HostBuffers buffers{{2, 2}, {2}, 128};
};

TEST_P(SteadyState, ProcessNeitherAllocatesNorLocks)
{
  if (!TOVREL_COUNTING)
    GTEST_SKIP() << "no counting in sanitized builds";
  const int blocksBefore = plug->NBlocks();
  const Counts counts = CountDuring([&] { Run(40); });
  EXPECT_EQ(counts.allocations, 0);
  EXPECT_EQ(counts.locks, 0);
  // The section did the work: blocks ran, the host bypass passed some through, and the latency
  // changes wait for the run loop.
  EXPECT_GT(plug->NBlocks() - blocksBefore, 20);
  EXPECT_LT(plug->NBlocks() - blocksBefore, 40);
  EXPECT_TRUE(handler->calls().empty());
  runLoop->Fire();
  EXPECT_EQ(handler->calls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, SteadyState, ::testing::Values(kSample64, kSample32));

} // namespace
