/*
 * Checks that audio processing, latency changes and parameter access do not allocate, by replacing
 * the global operator new and delete for the whole binary. AllocationsDuring clears the counter,
 * switches counting on, runs a section and reads the count. Buffers and parameters are set up
 * before a section starts and results are compared after it ends, so their own allocations stay
 * out of the count. Memory taken straight from malloc is not seen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "IPlugEditorDelegate.h"
#include "TestProcessor.h"

// Counting replacements of the global allocation functions for this test binary. Counting is
// off except inside the measured sections below.
namespace
{
// Both are atomic because operator new can run on any thread. They are constant-initialised, so
// they are ready even for allocations made while other globals are being constructed.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* CountedAlloc(std::size_t size)
{
  if (gCounting.load())
    gAllocations.fetch_add(1);
  // malloc(0) may return null, but operator new must give a non-null pointer even for size 0, so
  // one byte is requested instead.
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
  return CountedAlloc(size);
}
void* operator new[](std::size_t size)
{
  return CountedAlloc(size);
}
// This form reports failure by returning null. It is noexcept, so an escaping bad_alloc would end
// the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return CountedAlloc(size);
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
// Memory from CountedAlloc comes from malloc, so each delete form must hand it to free.
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
// The compiler may call the sized form when it knows the size, so it is replaced together with the
// unsized one.
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}

namespace
{

using iplug::kInput;
using iplug::kOutput;

// Counts the allocations made while `section` runs.
template <class F>
long AllocationsDuring(F&& section)
{
  // The counter is shared and reset here, so sections must not be nested. Allocations by other
  // threads during the section count too.
  gAllocations.store(0);
  gCounting.store(true);
  section();
  gCounting.store(false);
  return gAllocations.load();
}

TEST(AllocationTest, TheCounterSeesAnAllocation)
{
  const long n = AllocationsDuring(
      []
      {
        // Calls the function directly, since a compiler may optimise away a new expression with
        // its delete. Without this test, a counter that never counts would let the zero checks
        // pass.
        void* p = ::operator new(32);
        ::operator delete(p);
      });
  EXPECT_EQ(n, 1);
}

class AudioThreadAllocationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The buffers hold 200 samples while the block size is 64, so the tests can also pass blocks
    // longer than the announced size.
    mProcessor.SetBlockSize(64);
    for (auto& channel : mIn64)
      channel.assign(200, 0.25);
    for (auto& channel : mOut64)
      channel.assign(200, 0.0);
    for (auto& channel : mIn32)
      channel.assign(200, 0.25f);
    for (auto& channel : mOut32)
      channel.assign(200, 0.0f);
    for (int c = 0; c < 4; ++c)
    {
      mIn64Ptrs[c] = mIn64[c].data();
      mIn32Ptrs[c] = mIn32[c].data();
    }
    for (int c = 0; c < 2; ++c)
    {
      mOut64Ptrs[c] = mOut64[c].data();
      mOut32Ptrs[c] = mOut32[c].data();
    }
  }

  // One host process call as the VST3 layer makes it: slots reset, filled, processed.
  void Block64(int nFrames, int nInputs, bool bypass)
  {
    // All four inputs are disconnected first; otherwise a call with one input after a call with
    // four would leave three old slots connected.
    mProcessor.SetChannelConnections(kInput, 0, 4, false);
    mProcessor.SetChannelConnections(kInput, 0, nInputs, true);
    mProcessor.AttachBuffers(kInput, 0, nInputs, mIn64Ptrs, nFrames);
    mProcessor.SetChannelConnections(kOutput, 0, 2, true);
    mProcessor.AttachBuffers(kOutput, 0, 2, mOut64Ptrs, nFrames);
    if (bypass)
      mProcessor.PassThroughBuffers(0.0, nFrames);
    else
      mProcessor.ProcessBuffers(0.0, nFrames);
  }

  // The same sequence as Block64 with float buffers; the 0.0f argument is what sets the final call
  // apart from the double one.
  void Block32(int nFrames, int nInputs, bool bypass)
  {
    mProcessor.SetChannelConnections(kInput, 0, 4, false);
    mProcessor.SetChannelConnections(kInput, 0, nInputs, true);
    mProcessor.AttachBuffers(kInput, 0, nInputs, mIn32Ptrs, nFrames);
    mProcessor.SetChannelConnections(kOutput, 0, 2, true);
    mProcessor.AttachBuffers(kOutput, 0, 2, mOut32Ptrs, nFrames);
    if (bypass)
      mProcessor.PassThroughBuffers(0.0f, nFrames);
    else
      mProcessor.ProcessBuffers(0.0f, nFrames);
  }

  TestProcessor mProcessor;
  std::vector<double> mIn64[4], mOut64[2];
  std::vector<float> mIn32[4], mOut32[2];
  double* mIn64Ptrs[4];
  double* mOut64Ptrs[2];
  float* mIn32Ptrs[4];
  float* mOut32Ptrs[2];
};

TEST_F(AudioThreadAllocationTest, ProcessingAndPassThroughAllocateNothing)
{
  const long n = AllocationsDuring(
      [this]
      {
        // Covers an empty block, a single frame, the exact block size and a longer block, each
        // with 1, 2 and 4 inputs: 48 calls in all.
        for (int nFrames : {0, 1, 64, 200})
        {
          for (int nInputs : {1, 2, 4})
          {
            Block64(nFrames, nInputs, false);
            Block32(nFrames, nInputs, false);
            Block64(nFrames, nInputs, true);
            Block32(nFrames, nInputs, true);
          }
        }
        mProcessor.ClearScratchBuffers();
      });
  EXPECT_EQ(n, 0);
  EXPECT_GT(mProcessor.NCalls(), 0); // the sections really ran
  EXPECT_EQ(mOut32[0][0], 0.25f);    // the last one was a pass-through copy
}

TEST_F(AudioThreadAllocationTest, LatencyChangesWithinTheReserveAllocateNothing)
{
  const long n = AllocationsDuring(
      [this]
      {
        // Goes up, down to zero and up again, so neither growing nor shrinking the delay may
        // allocate. Each step runs a pass-through block in both sample types.
        for (int latency : {64, 0, 1, 63, 64, 0, 500})
        {
          mProcessor.SetLatency(latency);
          Block64(200, 2, true);
          Block32(200, 2, true);
        }
      });
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mProcessor.GetLatency(), 500);
}

TEST(ParameterAllocationTest, SettingAndReadingValuesAllocatesNothing)
{
  iplug::IEditorDelegate delegate(10);
  InitTovrelParams(delegate);
  // Collecting the results keeps the getter calls in use, and the final check on the sum shows
  // that the loop did run.
  double sum = 0.0;
  const long n = AllocationsDuring(
      [&]
      {
        for (int i = 0; i < delegate.NParams(); ++i)
        {
          iplug::IParam* p = delegate.GetParam(i);
          p->SetNormalized(0.3);
          p->Set(p->Value() + 0.1);
          sum += p->GetNormalized() + p->FromNormalized(0.7) + p->ToNormalized(1.0);
          delegate.OnParamChange(i, iplug::kHost, 0);
        }
      });
  EXPECT_EQ(n, 0);
  EXPECT_GT(sum, 0.0);
}

} // namespace
