#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "IPlugVST3View.h"
#include "MemoryStream.h"
#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

using Values = std::array<double, 10>;
using Bytes = std::vector<uint8>;

const Values kDefaults = {10.0, 10.0, 100.0, 4.0, 100.0, 0.0, 0.0, 0.0, 1.0, 0.0};
const Values kSaved = {-12.3, 55.5, 250.0, 8.5, 42.0, -6.5, 0.25, 1.0, 0.0, 1.0};

template <class T>
void Append(Bytes& bytes, T value)
{
  uint8 raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// The chunk as our plug-in lays it out: editor record, ten values, host-bypass flag.
Bytes MakeState(int32 width, int32 height, float scale, const Values& values, int32 flag)
{
  Bytes bytes;
  Append(bytes, width);
  Append(bytes, height);
  Append(bytes, scale);
  for (double v : values)
    Append(bytes, v);
  Append(bytes, flag);
  return bytes;
}

class StateTest : public ::testing::Test
{
protected:
  void SetUp() override { Init(plug, u"Test Host"); }
  void TearDown() override { plug->terminate(); }

  static void Init(PlugPtr& p, const char16_t* hostName)
  {
    auto context = IPtr<HostContext>::adopt(new HostContext(hostName));
    ASSERT_EQ(p->initialize(context->AsUnknown()), kResultOk);
  }

  static tresult Load(TestPlug& p, const Bytes& bytes)
  {
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), int64(bytes.size())));
    return p.setState(stream.get());
  }

  static Bytes Save(TestPlug& p)
  {
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
    EXPECT_EQ(p.getState(stream.get()), kResultOk);
    return stream->bytes();
  }

  static void SetHostBypass(TestPlug& p, double value)
  {
    HostBuffers buffers({2, 2}, {2}, 8);
    buffers.Changes().add(65536, 0, value);
    p.process(buffers.Data(kSample64, 0));
  }

  static Values ValuesOf(const TestPlug& p)
  {
    Values v{};
    for (int i = 0; i < 10; ++i)
      v[size_t(i)] = p.GetParam(i)->Value();
    return v;
  }

  PlugPtr plug = MakePlug();
};

TEST_F(StateTest, SaveBeforeAnyEditorGivesAZeroEditorRecordAndTheLayout)
{
  const Bytes saved = Save(*plug);
  EXPECT_EQ(saved, MakeState(0, 0, 0.f, kDefaults, 0));
}

TEST_F(StateTest, EveryByteIsWhereTheLayoutPutsIt)
{
  ASSERT_EQ(Load(*plug, MakeState(416, 778, 1.5f, kSaved, 1)), kResultOk);
  SetHostBypass(*plug, 1.0);
  const Bytes saved = Save(*plug);
  ASSERT_EQ(saved.size(), 96u);
  auto at = [&](size_t offset, auto value)
  {
    decltype(value) stored;
    std::memcpy(&stored, saved.data() + offset, sizeof(stored));
    EXPECT_EQ(stored, value) << "at offset " << offset;
  };
  at(0, int32(416));
  at(4, int32(778));
  at(8, 1.5f);
  for (size_t i = 0; i < 10; ++i)
    at(12 + 8 * i, kSaved[i]);
  at(92, int32(1));
  // Byte by byte against the little-endian layout.
  EXPECT_EQ(saved[0], 0xA0);
  EXPECT_EQ(saved[1], 0x01);
  EXPECT_EQ(saved[4], 0x0A);
  EXPECT_EQ(saved[5], 0x03);
  EXPECT_EQ(saved[11], 0x3F); // 1.5f is 0x3FC00000
  EXPECT_EQ(saved[10], 0xC0);
  EXPECT_EQ(saved[92], 0x01);
  EXPECT_EQ(saved[95], 0x00);
}

TEST_F(StateTest, RoundTripIntoAFreshInstance)
{
  ASSERT_EQ(Load(*plug, MakeState(416, 778, 1.5f, kSaved, 0)), kResultOk);
  SetHostBypass(*plug, 1.0);
  const Bytes first = Save(*plug);

  PlugPtr fresh = MakePlug();
  Init(fresh, u"Test Host");
  fresh->ClearParamCalls();
  ASSERT_EQ(Load(*fresh, first), kResultOk);
  EXPECT_EQ(ValuesOf(*fresh), kSaved); // bit for bit
  EXPECT_EQ(fresh->GetLastWidth(), 416);
  EXPECT_EQ(fresh->GetLastHeight(), 778);
  EXPECT_EQ(fresh->GetLastScale(), 1.5f);
  EXPECT_EQ(fresh->getParamNormalized(65536), 1.0);
  EXPECT_FALSE(fresh->GetHostBypass()); // the processing side follows the host's blocks
  for (int i = 0; i < 10; ++i)
    EXPECT_DOUBLE_EQ(fresh->getParamNormalized(ParamID(i)), fresh->GetParam(i)->GetNormalized());
  // The reaction ran for all ten, as a preset recall.
  ASSERT_EQ(fresh->NParamCalls(), 10);
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(fresh->GetParamCall(i).idx, i);
    EXPECT_EQ(fresh->GetParamCall(i).source, iplug::kPresetRecall);
    EXPECT_EQ(fresh->GetParamCall(i).value, kSaved[size_t(i)]);
  }

  SetHostBypass(*fresh, 1.0);
  EXPECT_EQ(Save(*fresh), first); // save, load, save: the same bytes
  fresh->terminate();
}

struct Stored
{
  int idx;
  double stored;
  double loaded;
};

TEST_F(StateTest, LoadedValuesAreRoundedToTheirStepAndClamped)
{
  const Stored kStored[] = {
      {0, 55.0, 10.0},
      {0, -12.34, -12.34}, // continuous: clamped, not snapped
      {1, 0.0, 0.02},
      {4, 100.5, 100.0},
      {5, -20.01, -20.0},
      {7, 0.4, 0.0},
      {7, 0.5, 1.0},
      {8, 0.49, 0.0},
      {8, 0.5, 1.0},
      {9, 7.0, 1.0},
      {9, -0.5, 0.0}, // halves away from
                      // zero, then 0
      {6, 0.25, 0.25},
  };
  for (const Stored& s : kStored)
  {
    SCOPED_TRACE(testing::Message() << "param " << s.idx << " stored " << s.stored);
    Values values = kDefaults;
    values[size_t(s.idx)] = s.stored;
    ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, values, 0)), kResultOk);
    EXPECT_EQ(plug->GetParam(s.idx)->Value(), s.loaded);
  }
}

TEST_F(StateTest, AStoredNaNLeavesThatParameterAsItWas)
{
  Values values = kDefaults;
  values[4] = 25.0;
  ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, values, 0)), kResultOk);
  values[4] = std::numeric_limits<double>::quiet_NaN();
  values[0] = -3.0;
  ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, values, 0)), kResultOk);
  EXPECT_EQ(plug->GetParam(4)->Value(), 25.0);
  EXPECT_EQ(plug->GetParam(0)->Value(), -3.0); // the values around it still load
}

TEST_F(StateTest, TrailingFlagReachesTheHostBypassParameterClamped)
{
  const std::pair<int32, double> kFlags[] = {{1, 1.0}, {0, 0.0}, {2, 1.0}, {-1, 0.0}, {1000, 1.0}};
  for (const auto& [flag, normalized] : kFlags)
  {
    SCOPED_TRACE(flag);
    ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, kDefaults, flag)), kResultOk);
    EXPECT_EQ(plug->getParamNormalized(65536), normalized);
  }
}

TEST_F(StateTest, ALongerStreamIsReadWholeAndTheFlagComesFromItsPlace)
{
  Bytes bytes = MakeState(0, 0, 0.f, kSaved, 1);
  for (int i = 0; i < 200; ++i)
    bytes.push_back(uint8(0xEE));
  auto stream = IPtr<ScriptedStream>::adopt(new ScriptedStream(bytes));
  ASSERT_EQ(plug->setState(stream.get()), kResultOk);
  EXPECT_EQ(ValuesOf(*plug), kSaved);
  EXPECT_EQ(stream->mSeeks, std::vector<int64>{92});
  EXPECT_EQ(plug->getParamNormalized(65536), 1.0);
  // Blocks of 128 bytes: 296 bytes take three reads and a fourth finds the end; then the flag.
  EXPECT_EQ(stream->mNReads, 5);
}

// Loads the first `length` bytes of a whole state into an instance that holds other values.
TEST_F(StateTest, TruncatedStatesAtEveryLength)
{
  const Bytes whole = MakeState(500, 600, 1.25f, kSaved, 1);
  for (size_t length = 0; length < whole.size(); ++length)
  {
    SCOPED_TRACE(testing::Message() << "length " << length);
    PlugPtr p = MakePlug();
    Init(p, u"Test Host");
    ASSERT_EQ(Load(*p, MakeState(7, 8, 2.f, kDefaults, 0)), kResultOk);
    p->ClearParamCalls();

    auto stream = IPtr<ScriptedStream>::adopt(
        new ScriptedStream(Bytes(whole.begin(), whole.begin() + long(length))));
    const tresult result = p->setState(stream.get());

    // The flag is read when the ten values are whole; a flag cut short still reads its bytes.
    EXPECT_EQ(result, length > 92 ? kResultOk : kResultFalse);
    EXPECT_EQ(stream->mSeeks.size(), length >= 92 ? 1u : 0u);
    EXPECT_EQ(p->getParamNormalized(65536), length > 92 ? 1.0 : 0.0);

    // Each value that lies wholly inside the data is loaded; the others keep theirs.
    const Values values = ValuesOf(*p);
    for (size_t i = 0; i < 10; ++i)
    {
      const bool whole = length >= 12 + 8 * (i + 1);
      EXPECT_EQ(values[i], whole ? kSaved[i] : kDefaults[i]) << "value " << i;
      // The host side shows what is in force, also after a failed load.
      EXPECT_DOUBLE_EQ(p->getParamNormalized(ParamID(i)), p->GetParam(int(i))->GetNormalized());
    }
    EXPECT_EQ(p->GetLastWidth(), length >= 4 ? 500 : 0);
    EXPECT_EQ(p->GetLastHeight(), length >= 8 ? 600 : 0);
    EXPECT_EQ(p->GetLastScale(), length >= 12 ? 1.25f : 0.f);
    // The reaction runs for all ten whatever the length.
    EXPECT_EQ(p->NParamCalls(), 10);
    p->terminate();
  }
}

TEST_F(StateTest, AReadErrorMidWayEndsTheReadingExceptInWaveLab)
{
  const Bytes bytes = MakeState(416, 778, 1.f, kSaved, 1);
  for (const char16_t* name : {u"Test Host", u"WaveLab Elements 12", u"WaveLab Pro 12"})
  {
    SCOPED_TRACE(Ascii(name));
    PlugPtr p = MakePlug();
    Init(p, name);
    auto stream = IPtr<ScriptedStream>::adopt(new ScriptedStream(bytes));
    stream->mMaxPerRead = 40;
    stream->mFailingRead = 2; // the second block arrives with an error
    stream->mBytesOfFailingRead = 40;
    const bool waveLab = p->GetHost() == iplug::kHostWaveLab;
    EXPECT_EQ(waveLab, std::u16string(name) == u"WaveLab Pro 12");

    const tresult result = p->setState(stream.get());
    const Values values = ValuesOf(*p);
    if (waveLab)
    {
      // The block with the error status was kept and the reading went on.
      EXPECT_EQ(result, kResultOk);
      EXPECT_EQ(values, kSaved);
      EXPECT_EQ(p->getParamNormalized(65536), 1.0);
    }
    else
    {
      // Only the first 40 bytes count: the editor record and three values.
      EXPECT_EQ(result, kResultFalse);
      for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(values[i], i < 3 ? kSaved[i] : kDefaults[i]) << "value " << i;
      EXPECT_TRUE(stream->mSeeks.empty());
      EXPECT_EQ(p->getParamNormalized(65536), 0.0);
      EXPECT_DOUBLE_EQ(p->getParamNormalized(1), p->GetParam(1)->GetNormalized());
    }
    p->terminate();
  }
}

TEST_F(StateTest, WaveLabKeepsReadingWhileBytesComeWithErrorStatus)
{
  plug->terminate();
  plug = MakePlug();
  Init(plug, u"WaveLab 11");
  auto stream = IPtr<ScriptedStream>::adopt(new ScriptedStream(MakeState(0, 0, 0.f, kSaved, 0)));
  stream->mEveryReadFails = true;
  stream->mMaxPerRead = 30;
  // Every read, the flag's included, answers with an error: all values load, the flag does not.
  EXPECT_EQ(plug->setState(stream.get()), kResultFalse);
  EXPECT_EQ(ValuesOf(*plug), kSaved);
  EXPECT_EQ(stream->mSeeks, std::vector<int64>{92});
}

TEST_F(StateTest, FailedFlagReadStillRefreshesHostParametersAndTheOpenEditor)
{
  plug->EnableEditor();
  IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plug->createView("editor"));
  ASSERT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultOk);
  plug->setParamNormalized(65536, 1.0);

  Bytes bytes = MakeState(0, 0, 0.f, kSaved, 0);
  bytes.resize(92); // no flag
  EXPECT_EQ(Load(*plug, bytes), kResultFalse);
  EXPECT_EQ(ValuesOf(*plug), kSaved);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), plug->GetParam(0)->GetNormalized());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(9), 1.0);
  EXPECT_EQ(plug->getParamNormalized(65536), 1.0); // the host's bypass keeps its value
  // The knobs on parameters 0 and 9 show the loaded values.
  EXPECT_DOUBLE_EQ(plug->GetUI()->GetControl(0)->GetValue(), plug->GetParam(0)->GetNormalized());
  EXPECT_DOUBLE_EQ(plug->GetUI()->GetControl(1)->GetValue(), 1.0);
  view->removed();
}

TEST_F(StateTest, EditorRecordResizesAnOpenEditorOrIsRemembered)
{
  plug->EnableEditor();
  IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plug->createView("editor"));
  ASSERT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_EQ(Load(*plug, MakeState(416, 778, 1.5f, kDefaults, 0)), kResultOk);
  EXPECT_EQ(plug->GetUI()->GetDrawScale(), 1.5f);
  ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, kDefaults, 0)), kResultOk);
  EXPECT_EQ(plug->GetUI()->GetDrawScale(), 1.5f); // unchanged
  // Saved while open: the open editor's record.
  const Bytes saved = Save(*plug);
  float scale = 0.f;
  std::memcpy(&scale, saved.data() + 8, 4);
  EXPECT_EQ(scale, 1.5f);
  view->removed();
  EXPECT_EQ(plug->GetLastScale(), 1.5f);

  ASSERT_EQ(Load(*plug, MakeState(0, 0, 0.f, kDefaults, 0)), kResultOk);
  EXPECT_EQ(plug->GetLastScale(), 0.f); // loaded with no editor open: replaces the remembered
  ASSERT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_EQ(plug->GetUI()->GetDrawScale(), 1.f); // the next opening starts at its default
  view->removed();
}

TEST_F(StateTest, ControllerStateIsEmpty)
{
  auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
  EXPECT_EQ(plug->getEditorState(stream.get()), kResultOk);
  EXPECT_TRUE(stream->bytes().empty());
  const Bytes bytes = MakeState(0, 0, 0.f, kSaved, 0);
  auto full = IPtr<MemoryStream>::adopt(new MemoryStream(bytes.data(), int64(bytes.size())));
  EXPECT_EQ(plug->setEditorState(full.get()), kResultOk);
  EXPECT_EQ(plug->setComponentState(full.get()), kResultOk);
  EXPECT_EQ(full->getPosition(), 0);
  EXPECT_EQ(ValuesOf(*plug), kDefaults);
}

TEST_F(StateTest, FailingStateHookWritesNothing)
{
  plug->mSerializeResult = false;
  auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
  EXPECT_EQ(plug->getState(stream.get()), kResultFalse);
  EXPECT_TRUE(stream->bytes().empty());
}

TEST_F(StateTest, NullStreamsAreRefused)
{
  EXPECT_EQ(plug->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(plug->setState(nullptr), kInvalidArgument);
}

} // namespace
