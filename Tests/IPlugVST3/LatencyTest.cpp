/*
 * Follows a latency change from the block routine to the host, and checks the delay that the
 * host's bypass applies. The new value is readable at once, but the restart request that announces
 * it should leave from the run loop's timer, not the audio thread. The run loop may come from the
 * host context, the factory's context or a view's frame, and without one the request is sent
 * directly from the processing thread. Blocks run on a separate thread that is joined, so the
 * tests can read the results without further locking.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Harness/ComponentHandler.h"
#include "IPlugVST3View.h"
#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;
using harness::HandlerCall;
using Kind = HandlerCall::Kind;

namespace
{

constexpr int kFrames = 64;

class LatencyTest : public ::testing::Test
{
protected:
  // The context may be null, which leaves the plug-in without a run loop from this source.
  void Start(FUnknown* context)
  {
    ASSERT_EQ(plug->initialize(context), kResultOk);
    plug->setComponentHandler(handler.get());
    StartProcessing(*plug, kSample64, 48000.0, kFrames);
  }
  void TearDown() override
  {
    plug->setProcessing(false);
    plug->terminate();
  }

  // One block on a thread of its own, as a host's audio thread; the block routine reports
  // `latency` when it is not negative.
  void ProcessOnAudioThread(int latency = -1)
  {
    // Written before the thread starts. The default of -1 gives a block that reports no latency.
    plug->mLatencyToSet.store(latency);
    std::thread t([&] { plug->process(buffers.Data(kSample64, kFrames)); });
    t.join();
  }

  // Counts restart requests since the handler was created. It is never reset, so the expected
  // numbers in a test accumulate, and a call of another kind fails the test.
  size_t Restarts() const
  {
    size_t n = 0;
    for (const HandlerCall& call : handler->calls())
    {
      EXPECT_EQ(call.kind, Kind::RestartComponent);
      EXPECT_EQ(call.flags, kLatencyChanged);
      ++n;
    }
    return n;
  }

  PlugPtr plug = MakePlug();
  IPtr<harness::ComponentHandler> handler =
      IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  IPtr<FakeRunLoop> runLoop = IPtr<FakeRunLoop>::adopt(new FakeRunLoop());
  HostBuffers buffers{{2, 2}, {2}, kFrames};
};

TEST_F(LatencyTest, WithTheHostsRunLoopTheRestartWaitsForIt)
{
  auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host", runLoop.get()));
  Start(context->AsUnknown());
  // The single timer is registered during start-up, before any latency has changed, and ticks
  // every 20 ms.
  ASSERT_EQ(runLoop->NTimers(), 1u);
  EXPECT_EQ(runLoop->IntervalOf(0), 20u);

  ProcessOnAudioThread(64);
  EXPECT_EQ(plug->getLatencySamples(), 64u); // stored at once
  EXPECT_EQ(Restarts(), 0u);                 // nothing from the audio thread

  runLoop->Fire();
  EXPECT_EQ(Restarts(), 1u);
  runLoop->Fire();
  ProcessOnAudioThread();
  runLoop->Fire();
  EXPECT_EQ(Restarts(), 1u); // once per change

  // Going back to 0 is a change like any other and earns its own restart.
  ProcessOnAudioThread(0);
  EXPECT_EQ(plug->getLatencySamples(), 0u);
  runLoop->Fire();
  EXPECT_EQ(Restarts(), 2u);
}

TEST_F(LatencyTest, WithoutAnyRunLoopTheRestartComesFromTheAudioThread)
{
  auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host"));
  Start(context->AsUnknown());
  ProcessOnAudioThread(64);
  EXPECT_EQ(plug->getLatencySamples(), 64u);
  EXPECT_EQ(Restarts(), 1u);
}

TEST_F(LatencyTest, FactoryHostContextOffersTheRunLoop)
{
  auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host", runLoop.get()));
  // Has to come before Start, because the run loop is looked up while the plug-in initialises and
  // Start passes no context here.
  plug->SetFactoryHostContext(context->AsUnknown());
  Start(nullptr);
  ASSERT_EQ(runLoop->NTimers(), 1u);
  ProcessOnAudioThread(64);
  EXPECT_EQ(Restarts(), 0u);
  runLoop->Fire();
  EXPECT_EQ(Restarts(), 1u);
}

TEST_F(LatencyTest, AViewFrameOffersTheRunLoopWhileItExists)
{
  Start(nullptr);
  IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plug->createView("editor"));
  ASSERT_TRUE(view);
  auto frame = IPtr<FakeFrame>::adopt(new FakeFrame(runLoop.get()));
  // Handing over the frame is enough to register the timer, even though processing has already
  // started.
  view->setFrame(frame.get());
  ASSERT_EQ(runLoop->NTimers(), 1u);

  ProcessOnAudioThread(64);
  EXPECT_EQ(Restarts(), 0u);
  // The frame goes before the run loop fired: the waiting restart is sent on the way out.
  view->setFrame(nullptr);
  EXPECT_EQ(runLoop->NTimers(), 0u);
  EXPECT_EQ(Restarts(), 1u);

  // With the timer gone the plug-in falls back to sending the request from the audio thread, so no
  // Fire is needed.
  ProcessOnAudioThread(0);
  EXPECT_EQ(Restarts(), 2u); // no run loop any more
}

TEST_F(LatencyTest, ARunLoopThatRefusesTimersCountsAsNone)
{
  // Set before Start, since the attempt to register the timer happens there. After the refusal
  // GetRunLoop is null and the restart comes straight from the block.
  runLoop->mRefuseTimers = true;
  auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host", runLoop.get()));
  Start(context->AsUnknown());
  EXPECT_EQ(plug->GetRunLoop(), nullptr);
  ProcessOnAudioThread(64);
  EXPECT_EQ(Restarts(), 1u);
}

TEST_F(LatencyTest, IdleTimerRunsOnIdleOnEveryTickUntilTheInstanceGoes)
{
  auto context = IPtr<HostContext>::adopt(new HostContext(u"Test Host", runLoop.get()));
  Start(context->AsUnknown());
  EXPECT_EQ(plug->mNIdles, 0);
  for (int i = 0; i < 3; ++i)
    runLoop->Fire();
  EXPECT_EQ(plug->mNIdles, 3);
  // It keeps running after terminate: the instance still exists.
  plug->setProcessing(false);
  plug->terminate();
  runLoop->Fire();
  EXPECT_EQ(plug->mNIdles, 4);
  // Drops the last reference. The destructor must unregister the timer, or the run loop would go
  // on calling a dead object.
  plug.reset();
  EXPECT_EQ(runLoop->NTimers(), 0u);
  plug = MakePlug(); // for TearDown
}

TEST_F(LatencyTest, HostBypassCopiesInputDelayedByTheLatency)
{
  Start(nullptr);
  plug->SetLatency(5);
  EXPECT_EQ(plug->getLatencySamples(), 5u);
  for (int i = 0; i < kFrames; ++i)
  {
    // Each sample has its own value and the right channel is the negated left, so a delay off by
    // one or swapped channels cannot pass.
    buffers.SetInput(0, 0, i, 1.0 + i);
    buffers.SetInput(0, 1, i, -1.0 - i);
  }
  // 65536 is the id of the host's bypass, separate from the plug-in's own parameters. Clearing the
  // changes after the block leaves the bypass on, as no change means no new value.
  buffers.Changes().add(65536, 0, 1.0);
  const int blocks = plug->NBlocks();
  plug->process(buffers.Data(kSample64, kFrames));
  buffers.Changes().clear();
  EXPECT_EQ(plug->NBlocks(), blocks); // the block routine is not called
  for (int i = 0; i < kFrames; ++i)
  {
    // With a latency of 5, output 5 is input 0, which is 1.0, and the five samples before it are
    // silence.
    EXPECT_EQ(buffers.Out64(0, 0)[i], i < 5 ? 0.0 : buffers.In64(0, 0)[i - 5]);
    EXPECT_EQ(buffers.Out64(0, 1)[i], i < 5 ? 0.0 : buffers.In64(0, 1)[i - 5]);
  }
  // The next block continues the delay line.
  plug->process(buffers.Data(kSample64, kFrames));
  // The first output of the second block is input 59 of the first, 64 - 5, so the delay line must
  // survive between calls.
  EXPECT_EQ(buffers.Out64(0, 0)[0], buffers.In64(0, 0)[kFrames - 5]);

  // 32-bit the same way.
  ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
  // Sets up again for 32-bit samples. Output 2 is expected to be zero, so nothing of the earlier
  // blocks may remain in the delay line.
  plug->setupProcessing(setup);
  plug->SetLatency(3);
  plug->process(buffers.Data(kSample32, kFrames));
  EXPECT_EQ(buffers.Out32(0, 0)[2], 0.f);
  EXPECT_EQ(buffers.Out32(0, 0)[3], buffers.In32(0, 0)[0]);

  buffers.Changes().add(65536, 0, 0.0);
  plug->process(buffers.Data(kSample32, kFrames));
  // Only this block reaches the block routine, which doubles its input. The three bypassed ones
  // left the count alone.
  EXPECT_EQ(plug->NBlocks(), blocks + 1);
  EXPECT_EQ(buffers.Out32(0, 0)[0], 2.f * buffers.In32(0, 0)[0]);
}

} // namespace
