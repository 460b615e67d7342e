/*
 * These tests bring parameter values into the plug-in by its different routes and check both the
 * stored value and the reaction that follows. Host changes are queued as points in the shared
 * buffers and delivered by a process call, controller writes go in directly, and editor edits also
 * pass through the component handler. The test plug-in records each reaction with its index,
 * source, offset, thread and value, and the tests read that record back. Because initialization
 * itself fills the record, the fixture empties it last, after processing has started.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "Harness/ComponentHandler.h"
#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;
using harness::HandlerCall;
using Kind = HandlerCall::Kind;

namespace
{

class ParameterChangesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->setComponentHandler(handler.get());
    StartProcessing(*plug);
    // Initialization has just run ten reactions, so without this the counts in the tests would
    // start at 10 instead of 0.
    plug->ClearParamCalls();
  }
  void TearDown() override
  {
    plug->setProcessing(false);
    plug->terminate();
  }

  // One block of 64 frames, processed on a thread of its own as a host's audio thread.
  std::thread::id ProcessOnAudioThread(int nFrames = 64)
  {
    // Written on the other thread and read after join, which orders the two accesses, so no lock
    // or atomic is needed.
    std::thread::id audio;
    std::thread t(
        [&]
        {
          audio = std::this_thread::get_id();
          plug->process(buffers.Data(kSample64, nFrames));
        });
    t.join();
    // Points stay queued until removed; left here, they would be delivered again with the next
    // block and spoil its call count.
    buffers.Changes().clear();
    return audio;
  }

  PlugPtr plug = MakePlug();
  IPtr<harness::ComponentHandler> handler =
      IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  HostBuffers buffers{{2, 2}, {2}, 256};
};

// Uses no fixture, because the fixture's SetUp clears the very calls that are examined here.
TEST(ParameterReset, InitializeRunsTheReactionForEveryParameterInIndexOrder)
{
  PlugPtr plug = MakePlug();
  EXPECT_EQ(plug->NParamCalls(), 0); // construction runs none
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  ASSERT_EQ(plug->NParamCalls(), 10);
  for (int i = 0; i < 10; ++i)
  {
    const TestPlug::ParamCall& call = plug->GetParamCall(i);
    EXPECT_EQ(call.idx, i);
    EXPECT_EQ(call.source, iplug::kReset);
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.value, plug->GetParam(i)->GetDefault());
  }
  plug->terminate();
}

TEST_F(ParameterChangesTest, LastPointOfEachQueueCountsAndTheReactionRunsOnTheAudioThread)
{
  buffers.Changes().add(0, 0, 0.25);
  buffers.Changes().add(0, 10, 0.5);
  buffers.Changes().add(0, 40, 0.75); // the last point wins
  buffers.Changes().add(4, 3, 0.3);
  const std::thread::id audio = ProcessOnAudioThread();

  ASSERT_EQ(plug->NParamCalls(), 2);
  const TestPlug::ParamCall& threshold = plug->GetParamCall(0);
  EXPECT_EQ(threshold.idx, 0);
  EXPECT_EQ(threshold.source, iplug::kHost);
  // The offset belongs to the winning point at frame 40, not to the first point of the queue.
  EXPECT_EQ(threshold.offset, 40);
  EXPECT_EQ(threshold.thread, audio);
  EXPECT_DOUBLE_EQ(threshold.value, 0.0); // -30 + 0.75 * 40, set before the reaction
  const TestPlug::ParamCall& mix = plug->GetParamCall(1);
  EXPECT_EQ(mix.idx, 4);
  EXPECT_EQ(mix.offset, 3);
  EXPECT_DOUBLE_EQ(mix.value, 30.0);
  // The reaction came before the block routine of the same call.
  EXPECT_EQ(plug->NBlocks(), 1);
}

struct HostChange
{
  ParamID id;
  // May lie outside 0 to 1, to exercise the clamping.
  double normalized;
  double plain; // the parameter's value afterwards
};

TEST_F(ParameterChangesTest, ValuesGoThroughShapeStepAndRange)
{
  // The curve squares the normalized value, so 0.5 on parameter 1 gives 0.02 + 199.98 * 0.25 =
  // 50.015. Parameter 5 is linear: -20 + 0.5 * 40 = 0. For parameter 0, 1.7 is first limited to 1,
  // giving -30 + 40 = 10. A switch at exactly 0.5 rounds up to 1.
  const HostChange kChanges[] = {
      {1, 0.5, 0.02 + 199.98 * 0.25}, // power curve
      {2, 1.0, 500.0},
      {3, 0.0, 1.0},
      {5, 0.5, 0.0},
      {7, 0.6, 1.0}, // switches round to whole numbers
      {8, 0.4, 0.0},
      {9, 0.5, 1.0},
      {0, 1.7, 10.0}, // out of range: clamped
      {4, -0.2, 0.0},
  };
  for (const HostChange& c : kChanges)
  {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.normalized);
    // Makes the count of one below belong to this row alone.
    plug->ClearParamCalls();
    buffers.Changes().add(c.id, 0, c.normalized);
    ProcessOnAudioThread();
    ASSERT_EQ(plug->NParamCalls(), 1);
    EXPECT_EQ(plug->GetParamCall(0).idx, int(c.id));
    EXPECT_NEAR(plug->GetParam(int(c.id))->Value(), c.plain, 1e-12);
  }
}

TEST_F(ParameterChangesTest, UnknownIdentifiersAreIgnored)
{
  const double before[] = {plug->GetParam(0)->Value(), plug->GetParam(9)->Value()};
  // The indices end at 9, so 10 and 11 lie just past them, while 65535 and 65537 are the
  // neighbours of the bypass identifier 65536. The large ones also catch narrowing: 65537 cut to
  // 16 bits would be 1, and 0xFFFFFFFF as a signed int is -1.
  for (ParamID id : {10u, 11u, 65535u, 65537u, 0xFFFFFFFFu})
    buffers.Changes().add(id, 0, 1.0);
  ProcessOnAudioThread();
  EXPECT_EQ(plug->NParamCalls(), 0);
  EXPECT_EQ(plug->GetParam(0)->Value(), before[0]);
  EXPECT_EQ(plug->GetParam(9)->Value(), before[1]);
  EXPECT_FALSE(plug->GetHostBypass());
}

TEST_F(ParameterChangesTest, ANaNPointChangesNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Moves parameter 4 to 50 and switches the bypass on first, so that a NaN treated as zero or as
  // a reset to the default would show.
  buffers.Changes().add(4, 0, 0.5);
  buffers.Changes().add(65536, 0, 1.0);
  ProcessOnAudioThread();
  plug->ClearParamCalls();
  for (ParamID id : {0u, 4u, 5u, 9u, 65536u})
    buffers.Changes().add(id, 0, nan);
  ProcessOnAudioThread();
  EXPECT_EQ(plug->NParamCalls(), 0);
  EXPECT_EQ(plug->GetParam(4)->Value(), 50.0);
  EXPECT_EQ(plug->GetParam(0)->Value(), plug->GetParam(0)->GetDefault());
  // Comparing NaN with one half gives false, so a bare comparison would have switched the bypass
  // off.
  EXPECT_TRUE(plug->GetHostBypass());
}

TEST_F(ParameterChangesTest, HostBypassIdentifierSetsTheFlagAboveOneHalf)
{
  // The expected flag flips from row to row, so a value that had no effect would fail. Exactly 0.5
  // counts as off.
  const std::pair<double, bool> kValues[] = {{1.0, true},  {0.5, false}, {0.51, true},
                                             {0.0, false}, {0.7, true},  {0.2, false}};
  for (const auto& [value, bypassed] : kValues)
  {
    SCOPED_TRACE(value);
    buffers.Changes().add(65536, 0, value);
    ProcessOnAudioThread();
    EXPECT_EQ(plug->GetHostBypass(), bypassed);
  }
  EXPECT_EQ(plug->NParamCalls(), 0); // the host's bypass runs no reaction
}

TEST_F(ParameterChangesTest, ZeroFrameBlockWithoutBuffersStillDeliversChanges)
{
  buffers.Changes().add(9, 0, 1.0);
  // Zero-initialized, so there are no frames and no bus arrays; the change queue is the one thing
  // handed over.
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.inputParameterChanges = &buffers.Changes();
  plug->process(data);
  ASSERT_EQ(plug->NParamCalls(), 1);
  EXPECT_EQ(plug->GetParam(9)->Value(), 1.0);
}

TEST_F(ParameterChangesTest, ControllerWritesSetParameterButRunNoReaction)
{
  ASSERT_EQ(plug->setParamNormalized(7, 0.6), kResultOk);
  // The two sides differ on purpose: the plug-in's parameter rounds 0.6 to 1, while the host reads
  // back the 0.6 it wrote.
  EXPECT_EQ(plug->GetParam(7)->Value(), 1.0);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(7), 0.6);
  ASSERT_EQ(plug->setParamNormalized(65536, 1.0), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(65536), 1.0);
  EXPECT_FALSE(plug->GetHostBypass()); // the processing side follows the process data only
  EXPECT_EQ(plug->setParamNormalized(10, 0.5), kResultFalse);
  EXPECT_EQ(plug->setParamNormalized(0, std::nan("")), kResultFalse);
  // Still the default, so the refused NaN left no trace.
  EXPECT_EQ(plug->GetParam(0)->Value(), 10.0);
  EXPECT_EQ(plug->NParamCalls(), 0);
  // A write that comes from the host is not reported back to it as an edit.
  EXPECT_TRUE(handler->calls().empty());
}

TEST_F(ParameterChangesTest, EditorEditTellsHostThenSetsParameterAndReacts)
{
  plug->BeginInformHostOfParamChangeFromUI(3);
  plug->SendParameterValueFromUI(3, 1.0);
  plug->EndInformHostOfParamChangeFromUI(3);

  // The begin and end calls must enclose the value, and the comparison covers order as well as
  // content.
  const std::vector<HandlerCall> expected = {
      {Kind::BeginEdit, 3}, {Kind::PerformEdit, 3, 1.0}, {Kind::EndEdit, 3}};
  EXPECT_EQ(handler->calls(), expected);
  ASSERT_EQ(plug->NParamCalls(), 1);
  EXPECT_EQ(plug->GetParamCall(0).idx, 3);
  EXPECT_EQ(plug->GetParamCall(0).source, iplug::kUI);
  EXPECT_EQ(plug->GetParamCall(0).thread, std::this_thread::get_id());
  EXPECT_EQ(plug->GetParamCall(0).value, 20.0);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(3), 1.0); // the host reads it back
}

TEST_F(ParameterChangesTest, SetParameterValueIgnoresIndicesOutOfRange)
{
  plug->SetParameterValue(-1, 0.5);
  plug->SetParameterValue(10, 0.5);
  EXPECT_EQ(plug->NParamCalls(), 0);
}

TEST_F(ParameterChangesTest, SetupResetsForBothSampleSizesAndRefusesOthers)
{
  // Later checks are relative to this count, as the fixture has already been through its own start
  // of processing.
  const int resets = plug->mNResets;
  ProcessSetup setup{kRealtime, kSample32, 512, 96000.0};
  EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_EQ(plug->mNResets, resets + 1);
  EXPECT_EQ(plug->GetSampleRate(), 96000.0);
  EXPECT_EQ(plug->GetBlockSize(), 512);

  setup = {kOffline, kSample64, 128, 44100.0};
  EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_EQ(plug->mNResets, resets + 2);
  EXPECT_EQ(plug->GetSampleRate(), 44100.0);
  EXPECT_EQ(plug->getProcessSetup().processMode, kOffline);

  // Sample size 2 is neither 32 nor 64 bit. The refusal must come before anything is taken over,
  // so rate and reset count keep the values of the previous setup.
  setup = {kRealtime, 2, 64, 22050.0};
  EXPECT_EQ(plug->setupProcessing(setup), kResultFalse);
  EXPECT_EQ(plug->mNResets, resets + 2);
  EXPECT_EQ(plug->GetSampleRate(), 44100.0);

  EXPECT_EQ(plug->canProcessSampleSize(kSample32), kResultOk);
  EXPECT_EQ(plug->canProcessSampleSize(kSample64), kResultOk);
  EXPECT_EQ(plug->canProcessSampleSize(2), kResultFalse);
}

TEST_F(ParameterChangesTest, StoppingProcessingResetsAndStartingDoesNot)
{
  const int resets = plug->mNResets;
  plug->setProcessing(true);
  EXPECT_EQ(plug->mNResets, resets);
  plug->setProcessing(false);
  EXPECT_EQ(plug->mNResets, resets + 1);
}

} // namespace
