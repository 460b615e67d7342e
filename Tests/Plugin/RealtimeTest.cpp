// The built bundle's process call allocates nothing and takes no lock, on every path; and a
// refused creation leaves no object behind. This program replaces the allocation functions and
// wraps pthread_mutex_lock; it exports them (see CMakeLists.txt), so the loaded module's calls
// land here too.

#include "BundleRig.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVREL_COUNTING 0 // the sanitizers own the allocator and the locks
#else
#define TOVREL_COUNTING 1
#endif

namespace
{
// Counted on the thread that asked for it only, so that nothing else in the process interferes.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gFrees{0};
std::atomic<long> gLocks{0};
// Objects alive, counted on every thread while tracking is on.
std::atomic<bool> gTracking{false};
std::atomic<long> gLive{0};
} // namespace

#if TOVREL_COUNTING
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
  if (tCounting && p)
    gFrees.fetch_add(1);
  __libc_free(p);
}

namespace
{
void* CountedNew(std::size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  if (gTracking.load())
    gLive.fetch_add(1);
  if (void* p = __libc_malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void CountedDelete(void* p) noexcept
{
  if (!p)
    return;
  if (tCounting)
    gFrees.fetch_add(1);
  if (gTracking.load())
    gLive.fetch_sub(1);
  __libc_free(p);
}
} // namespace

void* operator new(std::size_t size)
{
  return CountedNew(size);
}
void* operator new[](std::size_t size)
{
  return CountedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return CountedNew(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
  CountedDelete(p);
}
void operator delete[](void* p) noexcept
{
  CountedDelete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  CountedDelete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  CountedDelete(p);
}

namespace
{
using LockFn = int (*)(pthread_mutex_t*);
LockFn RealLock()
{
  static const LockFn real = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return real;
}
LockFn RealTryLock()
{
  static const LockFn real = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
  return real;
}
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  if (tCounting)
    gLocks.fetch_add(1);
  return RealLock()(mutex);
}
extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
  if (tCounting)
    gLocks.fetch_add(1);
  return RealTryLock()(mutex);
}
#endif

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct Counts
{
  long allocations = 0;
  long frees = 0;
  long locks = 0;
};

// What `section` did on this thread.
template <class F>
Counts During(F&& section)
{
  gAllocations.store(0);
  gFrees.store(0);
  gLocks.store(0);
  tCounting = true;
  section();
  tCounting = false;
  return {gAllocations.load(), gFrees.load(), gLocks.load()};
}

class BundleRealtime : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!TOVREL_COUNTING)
      GTEST_SKIP() << "sanitized build: allocation and lock counting is off";
    // The counters see the test's own allocations and locks, or proving zero would prove nothing.
    const Counts seen = During(
        []
        {
          delete new int(1);
          pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
          pthread_mutex_lock(&m);
          pthread_mutex_unlock(&m);
        });
    ASSERT_GE(seen.allocations, 1);
    ASSERT_EQ(seen.locks, 1);
  }
};

// Fills the inputs with material, queues the changes, then counts one process call.
Counts ProcessCounted(rig::BundleRig& r, int32 n,
                      std::initializer_list<std::pair<ParamID, double>> changes = {})
{
  for (int32 bus = 0; bus < r.processor->busCount(kInput); ++bus)
    for (int32 c = 0; c < r.processor->channelCount(kInput, bus); ++c)
      r.write(bus, c, audiocheck::Signal(n, static_cast<unsigned>(bus * 2 + c + 1)));
  for (auto [id, value] : changes)
    r.processor->inputChanges().add(id, 0, value);
  tresult result = kInternalError;
  const Counts counts = During([&] { result = r.processor->process(n); });
  EXPECT_EQ(result, kResultOk);
  return counts;
}

void ExpectNone(const Counts& c, const char* what)
{
  EXPECT_EQ(c.allocations, 0) << what;
  EXPECT_EQ(c.frees, 0) << what;
  EXPECT_EQ(c.locks, 0) << what;
}

class BundleRealtimeSizes : public BundleRealtime, public ::testing::WithParamInterface<int32>
{
};

TEST_P(BundleRealtimeSizes, ProcessNeitherAllocatesNorLocksOnAnyPath)
{
  rig::Options o;
  o.sampleSize = GetParam();
  o.sidechain = true;
  o.maxBlock = 512;
  rig::BundleRig r(o);
  ASSERT_TRUE(r.ok) << r.error;
  ExpectNone(ProcessCounted(r, 512), "first block");

  ExpectNone(ProcessCounted(r, 512, {{rig::kThreshold, 0.4}, {rig::kRatio, 0.8}, {rig::kMix, 0.7}}),
             "compressing");
  ExpectNone(ProcessCounted(r, 512, {{rig::kSidechain, 1.0}}), "sidechain");
  ExpectNone(ProcessCounted(r, 512, {{rig::kOversampling, 1.0}}), "latency change to 64");
  ASSERT_EQ(r.latency(), 64u);
  ExpectNone(ProcessCounted(r, 333), "oversampling");
  ExpectNone(ProcessCounted(r, 512, {{rig::kBypass, 0.0}}), "pass-through with latency change");
  ASSERT_EQ(r.latency(), 0u);
  ExpectNone(ProcessCounted(r, 512, {{rig::kBypass, 1.0}}), "back to processing");
  ExpectNone(ProcessCounted(r, 512, {{rig::kHostBypass, 1.0}}), "host bypass");
  ExpectNone(ProcessCounted(r, 0, {{rig::kHostBypass, 0.0}, {rig::kOversampling, 0.0}}),
             "zero frames");
  ASSERT_EQ(r.latency(), 0u);

  ProcessData& data = r.processor->data();
  const ProcessData saved = data;
  data.numInputs = data.numOutputs = 0;
  data.inputs = data.outputs = nullptr;
  ExpectNone(ProcessCounted(r, 128), "no buffers");
  data = saved;

  // The restarts went out from the run loop on the main thread, not from process.
  r.runLoopTurn();
  EXPECT_FALSE(r.restarts().empty());
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, BundleRealtimeSizes, ::testing::Values(kSample64, kSample32));

TEST_F(BundleRealtime, ARefusedCreationLeavesNoObjectBehind)
{
  auto module = harness::Module::load(rig::kBundlePath);
  ASSERT_TRUE(module);
  module->create<IComponent>(rig::kClassId); // first-use set-up outside the count

  gLive.store(0);
  gTracking.store(true);
  auto made = module->create<IComponent>(rig::kClassId);
  const long withInstance = gLive.load();
  made.reset();
  const long afterRelease = gLive.load();
  void* obj = reinterpret_cast<void*>(0x1);
  const tresult refused = module->factory()->createInstance(rig::kClassId, IBStream::iid, &obj);
  const long afterRefusal = gLive.load();
  gTracking.store(false);

  EXPECT_GT(withInstance, 0); // the count sees an instance while it lives
  EXPECT_EQ(afterRelease, 0);
  EXPECT_EQ(refused, kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(afterRefusal, 0);
}

} // namespace
