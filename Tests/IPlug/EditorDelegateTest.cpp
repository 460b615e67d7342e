/*
 * Checks the parameter list of the editor delegate and the hooks it runs when values change.
 * RecordingDelegate turns each hook call into a line of text, so a test can compare both the calls
 * and their order. The numeric sources inside those lines depend on the enum values fixed by the
 * last test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPlugEditorDelegate.h"
#include "TovrelParams.h"

using iplug::EParamSource;

namespace
{

// Records the hooks in the order the framework calls them.
class RecordingDelegate : public iplug::IEditorDelegate
{
public:
  RecordingDelegate() : IEditorDelegate(10) {}

  using IEditorDelegate::OnParamChange;
  // This override would hide the base class's longer overload; the using declaration above keeps
  // it callable.
  void OnParamChange(int idx) override { mLog.push_back("change " + std::to_string(idx)); }
  void OnParamChangeUI(int idx, EParamSource source) override
  {
    mLog.push_back("ui " + std::to_string(idx) + " source " + std::to_string(source));
  }

  std::vector<std::string> mLog;
};

TEST(EditorDelegateTest, OwnsItsParametersAtTheDefaults)
{
  iplug::IEditorDelegate delegate(10);
  EXPECT_EQ(delegate.NParams(), 10);
  EXPECT_EQ(delegate.GetParam(-1), nullptr);
  EXPECT_EQ(delegate.GetParam(10), nullptr);
  ASSERT_NE(delegate.GetParam(9), nullptr);
  EXPECT_EQ(delegate.GetParam(9)->Type(), iplug::IParam::kTypeNone);
  EXPECT_NE(delegate.GetParam(0), delegate.GetParam(1));
  const iplug::IEditorDelegate& constDelegate = delegate;
  EXPECT_EQ(constDelegate.GetParam(3), delegate.GetParam(3));
  // A delegate without parameters is allowed.
  EXPECT_EQ(iplug::IEditorDelegate(0).NParams(), 0);
}

TEST(EditorDelegateTest, ResetRunsBothReactionsForEveryParameterInIndexOrder)
{
  RecordingDelegate delegate;
  delegate.OnParamReset(iplug::kPresetRecall);
  ASSERT_EQ(delegate.mLog.size(), 20u);
  for (int i = 0; i < 10; ++i)
  {
    // Each parameter logs two entries in a row, so parameter 3 is found at 6 and 7.
    EXPECT_EQ(delegate.mLog[2 * i], "change " + std::to_string(i));
    EXPECT_EQ(delegate.mLog[2 * i + 1], "ui " + std::to_string(i) + " source 2");
  }
}

TEST(EditorDelegateTest, ThreeArgumentChangeForwardsTheIndexOnly)
{
  RecordingDelegate delegate;
  delegate.OnParamChange(4, iplug::kHost, 17);
  // The index is forwarded without a range check, and the third argument may be left out.
  delegate.OnParamChange(-1, iplug::kUI);
  EXPECT_EQ(delegate.mLog, (std::vector<std::string>{"change 4", "change -1"}));
}

TEST(EditorDelegateTest, ValueFromDelegateReachesOnlyTheEditorSide)
{
  RecordingDelegate delegate;
  InitTovrelParams(delegate);
  // The 0.7 reaches the editor hook only; OnParamChange must not appear in the log.
  delegate.SendParameterValueFromDelegate(6, 0.7, false);
  EXPECT_EQ(delegate.mLog, (std::vector<std::string>{"ui 6 source 4"}));
  EXPECT_EQ(delegate.GetParam(6)->Value(), 0.0); // the parameter keeps its value
}

TEST(EditorDelegateTest, SourceValues)
{
  EXPECT_EQ(iplug::kReset, 0);
  EXPECT_EQ(iplug::kHost, 1);
  EXPECT_EQ(iplug::kPresetRecall, 2);
  EXPECT_EQ(iplug::kUI, 3);
  EXPECT_EQ(iplug::kDelegate, 4);
  EXPECT_EQ(iplug::kInput, 0);
  EXPECT_EQ(iplug::kOutput, 1);
}

} // namespace
