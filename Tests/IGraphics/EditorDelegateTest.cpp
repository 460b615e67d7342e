/*
 * Checks how the editor delegate opens, closes and remembers its editor, and how parameter values
 * reach the controls. The fixture supplies a factory that makes a new headless context per opening
 * and a layout that attaches two controls, and both count their calls. Size and scale pass from
 * the open editor to the remembered values on closing, and from there to the next opening. They
 * also travel as a 12-byte record, which acts on the open editor or, while closed, on the
 * remembered values. GetUI is null while no editor is open, so tests open one before they touch a
 * control.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

constexpr int kThreshold = 0;
constexpr int kMeter = 6;

// A headless context whose closing takes the view out of its parent, which calls the
// delegate's CloseWindow once more from within, as a host's view removal does.
class NestingGraphics : public IGraphicsHeadless
{
public:
  // The counter belongs to the caller, because the count is read after the context has been
  // closed.
  NestingGraphics(IGEditorDelegate& dlg, int* pCloses)
      : IGraphicsHeadless(dlg, 416, 778, 60, 1.f), mCloses(pCloses)
  {
  }
  void CloseWindow() override
  {
    (*mCloses)++;
    // Calls back before the base class closes, while the delegate is still in its own CloseWindow.
    // If the delegate did not return at once, the two would call each other without end.
    GetDelegate()->CloseWindow();
    IGraphicsHeadless::CloseWindow();
  }

private:
  int* mCloses;
};

class EditorDelegateTest : public ::testing::Test
{
protected:
  EditorDelegateTest()
  {
    // Width 208 to 832, height 389 to 1556; a loaded size outside these is limited when the editor
    // opens.
    dlg.SetEditorSizeLimits(208, 832, 389, 1556);
    // The default is the top of the range, so the control starts at 1.0. The meter below runs from
    // 0 to 1, which makes its plain and normalized values equal.
    dlg.GetParam(kThreshold)->InitDouble("Threshold", 10.0, -30.0, 10.0, 0.1, "dB");
    dlg.GetParam(kMeter)->InitDouble("", 0.0, 0.0, 1.0, 0.001);
    dlg.mMakeGraphicsFunc = [this]() -> IGraphics*
    {
      nMade++;
      return new NestingGraphics(dlg, &nCloses);
    };
    // The order of attaching sets the indices used by the tests: 0 is the threshold, 1 the meter.
    dlg.mLayoutFunc = [this](IGraphics* pGraphics)
    {
      nLayouts++;
      pGraphics->AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), kThreshold));
      pGraphics->AttachControl(new ProbeControl(IRECT(60, 0, 110, 50), kMeter));
    };
  }

  IGraphics* UI() { return dlg.GetUI(); }
  IControl* Meter() { return UI()->GetControl(1); }

  // Builds the editor record: width at byte 0, height at 4, scale at 8, the offsets ReadRecord
  // uses.
  static IByteChunk Record(int32_t w, int32_t h, float scale)
  {
    IByteChunk chunk;
    chunk.Put(&w);
    chunk.Put(&h);
    chunk.Put(&scale);
    return chunk;
  }
  // The values come back through references because ASSERT_EQ can only be used in a function that
  // returns void.
  static void ReadRecord(const IByteChunk& chunk, int32_t& w, int32_t& h, float& scale)
  {
    ASSERT_EQ(chunk.Size(), 12);
    chunk.Get(&w, 0);
    chunk.Get(&h, 4);
    chunk.Get(&scale, 8);
  }

  RecordingDelegate dlg;
  int nMade = 0;
  int nLayouts = 0;
  int nCloses = 0;
};

} // namespace

TEST_F(EditorDelegateTest, WithoutFactoryNothingOpens)
{
  RecordingDelegate bare;
  EXPECT_EQ(bare.CreateGraphics(), nullptr);
  EXPECT_EQ(bare.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(bare.GetUI(), nullptr);
  bare.CloseWindow();
  EXPECT_EQ(bare.nUIClose, 0);
}

TEST_F(EditorDelegateTest, FirstOpeningUsesTheCreatedSizeLaysOutAndSendsValues)
{
  int parent = 0;
  void* window = dlg.OpenWindow(&parent);
  ASSERT_NE(UI(), nullptr);
  EXPECT_EQ(window, UI());
  EXPECT_EQ(static_cast<IGraphicsHeadless*>(UI())->GetParentWindow(), &parent);
  EXPECT_EQ(UI()->Width(), 416);
  EXPECT_EQ(UI()->Height(), 778);
  EXPECT_EQ(UI()->GetDrawScale(), 1.f);
  EXPECT_TRUE(dlg.resizes.empty()) << "nothing remembered, no resize";
  EXPECT_EQ(nLayouts, 1);
  EXPECT_DOUBLE_EQ(UI()->GetControl(0)->GetValue(), 1.0) << "threshold at its default, 10 dB";
}

TEST_F(EditorDelegateTest, ReopensAtTheSizeAndScaleItWasClosedAt)
{
  dlg.OpenWindow(nullptr);
  UI()->Resize(416, 778, 1.5f, true);
  // Forgets the resize made above, so that the one entry found later can only come from the
  // reopening.
  dlg.resizes.clear();
  dlg.CloseWindow();
  EXPECT_EQ(UI(), nullptr);
  EXPECT_EQ(dlg.GetLastWidth(), 416);
  EXPECT_EQ(dlg.GetLastHeight(), 778);
  EXPECT_EQ(dlg.GetLastScale(), 1.5f);

  dlg.OpenWindow(nullptr);
  EXPECT_EQ(nMade, 2) << "every opening creates a new context";
  EXPECT_EQ(UI()->GetDrawScale(), 1.5f);
  // The size stays 416 and the scale makes it 416 x 1.5 = 624 pixels wide.
  ASSERT_EQ(dlg.resizes.size(), 1u);
  EXPECT_EQ(dlg.resizes[0].w, 624);
  EXPECT_TRUE(dlg.resizes[0].needsPlatformResize) << "the host is asked to resize its view";
  EXPECT_EQ(UI()->NControls(), 2) << "the layout builds the list anew, not doubled";
}

TEST_F(EditorDelegateTest, NestedCloseReturnsAtOnce)
{
  dlg.OpenWindow(nullptr);
  dlg.CloseWindow();
  EXPECT_EQ(nCloses, 1);
  EXPECT_EQ(dlg.nUIClose, 1);
  EXPECT_EQ(UI(), nullptr);

  // A second closing without an opening keeps the remembered values.
  dlg.CloseWindow();
  EXPECT_EQ(nCloses, 1);
  EXPECT_EQ(dlg.GetLastWidth(), 416);
  EXPECT_EQ(dlg.GetLastScale(), 1.f);
}

TEST_F(EditorDelegateTest, DestroyingTheDelegateWithTheEditorOpenClosesItOnce)
{
  // Declared outside the block, so the count is still there after the delegate's destructor has
  // closed the editor.
  int closes = 0;
  {
    RecordingDelegate owner;
    owner.mMakeGraphicsFunc = [&]() -> IGraphics* { return new NestingGraphics(owner, &closes); };
    owner.OpenWindow(nullptr);
  }
  EXPECT_EQ(closes, 1);
}

TEST_F(EditorDelegateTest, EditorRecordBeforeAnythingIsZero)
{
  IByteChunk chunk;
  EXPECT_TRUE(dlg.SerializeEditorState(chunk));
  // Starting from -1 shows that the zeros were really read from the record.
  int32_t w = -1, h = -1;
  float scale = -1.f;
  ReadRecord(chunk, w, h, scale);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(scale, 0.f);
}

TEST_F(EditorDelegateTest, EditorRecordComesFromTheOpenEditorElseTheRememberedValues)
{
  dlg.OpenWindow(nullptr);
  UI()->Resize(500, 900, 1.25f, true);
  IByteChunk open;
  dlg.SerializeEditorState(open);
  int32_t w, h;
  float scale;
  ReadRecord(open, w, h, scale);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 900);
  EXPECT_EQ(scale, 1.25f);

  dlg.CloseWindow();
  IByteChunk closed;
  dlg.SerializeEditorState(closed);
  EXPECT_EQ(std::memcmp(open.GetData(), closed.GetData(), 12), 0);
}

// The record is remembered as it came, and limits apply only on opening: a scale of 3 is
// remembered as 3 but opens at 2. One zero discards the whole record, so 0 x 778 at 1.5 opens at
// the created size with scale 1.
TEST_F(EditorDelegateTest, LoadedRecordWhileClosedSetsTheNextOpening)
{
  struct Case
  {
    int32_t w, h;
    float scale;
    int openW, openH;
    float openScale;
  };
  const Case cases[] = {
      {416, 778, 1.5f, 416, 778, 1.5f}, {416, 778, 0.f, 416, 778, 1.f},  // a zero: created size
      {0, 778, 1.5f, 416, 778, 1.f},    {416, 778, 3.f, 416, 778, 2.f},  // limited scale
      {416, 778, 0.1f, 416, 778, 0.5f}, {2000, 100, 1.f, 832, 389, 1.f}, // limited size
  };
  for (const Case& c : cases)
  {
    const IByteChunk chunk = Record(c.w, c.h, c.scale);
    // The answer is the position after the record: start 0 plus 12 bytes.
    EXPECT_EQ(dlg.UnserializeEditorState(chunk, 0), 12);
    EXPECT_EQ(dlg.GetLastWidth(), c.w) << "zeros are remembered too";
    EXPECT_EQ(dlg.GetLastScale(), c.scale);
    dlg.OpenWindow(nullptr);
    EXPECT_EQ(UI()->Width(), c.openW) << c.w << "x" << c.h << "@" << c.scale;
    EXPECT_EQ(UI()->Height(), c.openH);
    EXPECT_EQ(UI()->GetDrawScale(), c.openScale);
    // Closed again so that the next record also meets a closed editor; it replaces what this
    // closing remembered.
    dlg.CloseWindow();
  }
}

TEST_F(EditorDelegateTest, LoadedRecordWhileOpenResizesOnlyWhenAllAreNonZero)
{
  dlg.OpenWindow(nullptr);
  dlg.UnserializeEditorState(Record(416, 778, 1.5f), 0);
  EXPECT_EQ(UI()->GetDrawScale(), 1.5f);
  EXPECT_EQ(dlg.GetLastScale(), 0.f) << "an open editor takes it, the remembered stay";

  // Zeros mean nothing was stored, so the open editor keeps its size and scale.
  dlg.UnserializeEditorState(Record(0, 0, 0.f), 0);
  EXPECT_EQ(UI()->GetDrawScale(), 1.5f);
  EXPECT_EQ(UI()->Width(), 416);

  // A scale that is not a number counts as non-zero: the size applies, the scale stays.
  dlg.UnserializeEditorState(Record(500, 700, std::nanf("")), 0);
  EXPECT_EQ(UI()->Width(), 500);
  EXPECT_EQ(UI()->Height(), 700);
  EXPECT_EQ(UI()->GetDrawScale(), 1.5f);
}

TEST_F(EditorDelegateTest, ShortRecordReadsWhatIsWholeAndReportsFailure)
{
  IByteChunk chunk;
  const int32_t w = 416;
  const int16_t half = 7;
  chunk.Put(&w);
  chunk.Put(&half); // 6 bytes: the height is not whole
  EXPECT_EQ(dlg.UnserializeEditorState(chunk, 0), -1);
  EXPECT_EQ(dlg.GetLastWidth(), 416);
  EXPECT_EQ(dlg.GetLastHeight(), 0);
  EXPECT_EQ(dlg.GetLastScale(), 0.f);

  const IByteChunk whole = Record(416, 778, 1.f);
  // From byte 4 only 8 of the 12 bytes needed are left.
  EXPECT_EQ(dlg.UnserializeEditorState(whole, 4), -1) << "starting inside the record";
  EXPECT_EQ(dlg.UnserializeEditorState(whole, -1), -1);
}

TEST_F(EditorDelegateTest, ValuesFromThePluginReachTheBoundControls)
{
  dlg.SendParameterValueFromDelegate(kMeter, 0.3, false); // no editor: only the UI hook
  ASSERT_EQ(dlg.uiChanges.size(), 1u);
  EXPECT_EQ(dlg.uiChanges[0], std::make_pair(kMeter, kDelegate));

  dlg.OpenWindow(nullptr);
  struct Case
  {
    double value;
    bool normalized;
    double expected;
  };
  // Plain and normalized values are both limited to the range, 1.7 and 3.0 to 1, and a value that
  // is not a number becomes 0.
  const Case cases[] = {{0.5, false, 0.5},          {1.7, false, 1.0},  {-2.0, false, 0.0},
                        {std::nan(""), false, 0.0}, {0.25, true, 0.25}, {3.0, true, 1.0}};
  for (const Case& c : cases)
  {
    dlg.SendParameterValueFromDelegate(kMeter, c.value, c.normalized);
    EXPECT_DOUBLE_EQ(Meter()->GetValue(), c.expected) << c.value;
  }
  EXPECT_EQ(dlg.GetParam(kMeter)->Value(), 0.0) << "the parameter keeps its value";
  EXPECT_TRUE(dlg.events.empty()) << "the host hears nothing";
  EXPECT_DOUBLE_EQ(UI()->GetControl(0)->GetValue(), 1.0) << "other parameters' controls stay";

  // A plain value is converted with the parameter's range.
  dlg.SendParameterValueFromDelegate(kThreshold, -10.0, false);
  // -10 dB lies 20 above the minimum of a range 40 wide: 20 / 40 = 0.5.
  EXPECT_DOUBLE_EQ(UI()->GetControl(0)->GetValue(), 0.5);
}

TEST_F(EditorDelegateTest, RestoredStateReachesTheControls)
{
  dlg.OnRestoreState(); // no editor: nothing to do
  dlg.OpenWindow(nullptr);
  // Set changes the parameters alone. Opening gave the controls 1.0 and 0.0, so the values found
  // below must come from OnRestoreState.
  dlg.GetParam(kThreshold)->Set(-30.0);
  dlg.GetParam(kMeter)->Set(0.75);
  dlg.OnRestoreState();
  EXPECT_DOUBLE_EQ(UI()->GetControl(0)->GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(Meter()->GetValue(), 0.75);
}
