/*
 * Checks a parameter's conversions between plain value, normalised 0 to 1 value and text. The
 * fixture tests run on the ten parameters that InitTovrelParams sets up in a delegate, mostly
 * through tables with one row per case. The IParamTest cases build a single parameter directly, to
 * reach settings that those ten do not use. Snapping, clamping and curves act on the value, while
 * precision, display texts and labels only act on what is shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IPlugEditorDelegate.h"
#include "TovrelParams.h"

using iplug::IParam;

namespace
{

// SetUp fills a new delegate for each test, so a test may change values without restoring them.
class TovrelParamTest : public ::testing::Test
{
protected:
  void SetUp() override { InitTovrelParams(mDelegate); }
  // Dereferences without a check; GetParam gives null outside 0 to 9, so the index must be in that
  // range.
  IParam& P(int idx) { return *mDelegate.GetParam(idx); }

  // The text is copied into the returned string before the local WDL_String is destroyed.
  std::string Display(int idx)
  {
    WDL_String s;
    P(idx).GetDisplay(s);
    return s.Get();
  }
  std::string DisplayWithLabel(int idx)
  {
    WDL_String s;
    P(idx).GetDisplayWithLabel(s);
    return s.Get();
  }

  iplug::IEditorDelegate mDelegate{10};
};

struct DefaultRow
{
  int idx;
  const char* name;
  const char* label;
  IParam::EParamType type;
  // Rounded to six decimals, which is why it is compared with a tolerance of 5e-7.
  double normalizedDefault;
  const char* defaultText;
  int precision;
  // Independent of the stepped flag: parameter 6 counts one step but is not stepped.
  int stepCount;
  bool stepped;
};

// The normalised default follows from the range. Threshold sits at its maximum of 10, hence 1.0,
// and Output at 0 is the middle of -20 to 20, hence 0.5.
const DefaultRow kDefaults[] = {
    {0, "Threshold", "dB", IParam::kTypeDouble, 1.0, "10.0", 1, 0, false},
    {1, "Attack", "ms", IParam::kTypeDouble, 0.223394, "10.0", 1, 0, false},
    {2, "Release", "ms", IParam::kTypeDouble, 0.397360, "100", 0, 0, false},
    {3, "Ratio", ":1", IParam::kTypeDouble, 0.397360, "4.0", 1, 0, false},
    {4, "Mix", "%", IParam::kTypeDouble, 1.0, "100", 0, 0, false},
    {5, "Output", "dB", IParam::kTypeDouble, 0.5, "0.0", 1, 0, false},
    {6, "", "", IParam::kTypeNone, 0.0, "0", 0, 1, false},
    {7, "External Sidechain", "", IParam::kTypeInt, 0.0, "0", 0, 1, true},
    {8, "Bypass", "", IParam::kTypeInt, 1.0, "1", 0, 1, true},
    {9, "Oversampling", "", IParam::kTypeInt, 0.0, "Oversampling Off", 0, 1, true},
};

TEST_F(TovrelParamTest, DefaultsNamesTextsPrecisionAndSteps)
{
  for (const DefaultRow& row : kDefaults)
  {
    SCOPED_TRACE(row.idx);
    const IParam& p = P(row.idx);
    EXPECT_STREQ(p.GetName(), row.name);
    EXPECT_STREQ(p.GetLabel(), row.label);
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_EQ(p.Type(), row.type);
    EXPECT_EQ(p.Unit(), IParam::kUnitCustom);
    // Pins the number behind the enumerator, so inserting a unit before it fails here.
    EXPECT_EQ(static_cast<int>(p.Unit()), 21);
    EXPECT_NEAR(p.GetDefault(true), row.normalizedDefault, 5e-7);
    EXPECT_NEAR(p.GetNormalized(), row.normalizedDefault, 5e-7);
    // Without an argument GetDefault gives the plain value; with true, as above, the normalised
    // one.
    EXPECT_EQ(p.Value(), p.GetDefault());
    EXPECT_EQ(Display(row.idx), row.defaultText);
    EXPECT_EQ(p.GetDisplayPrecision(), row.precision);
    EXPECT_EQ(p.GetStepCount(), row.stepCount);
    EXPECT_EQ(p.GetStepped(), row.stepped);
    EXPECT_TRUE(p.GetCanAutomate());
  }
}

TEST_F(TovrelParamTest, AttackDefaultIsRootOfItsRangeFraction)
{
  // The inverse of curve 2 is the square root of the position in the range. Attack: (10 - 0.02) /
  // (200 - 0.02) = 9.98 / 199.98, root about 0.2234. Release: (100 - 25) / 475 and Ratio: (4 - 1)
  // / 19 are both 3 / 19, so they share a result.
  EXPECT_DOUBLE_EQ(P(1).GetDefault(true), std::sqrt(9.98 / 199.98));
  EXPECT_DOUBLE_EQ(P(2).GetDefault(true), std::sqrt(3.0 / 19.0));
  EXPECT_DOUBLE_EQ(P(3).GetDefault(true), std::sqrt(3.0 / 19.0));
}

struct MappingRow
{
  int idx;
  double plain;
  double normalized;
};

// Linear: min + n * range. Power curve 2: min + range * n^2.
const MappingRow kMappings[] = {
    {0, -30.0, 0.0},  {0, 10.0, 1.0}, {0, -10.0, 0.5},  {1, 0.02, 0.0},  {1, 200.0, 1.0},
    {1, 50.015, 0.5}, {2, 25.0, 0.0}, {2, 143.75, 0.5}, {2, 500.0, 1.0}, {3, 1.0, 0.0},
    {3, 5.75, 0.5},   {3, 20.0, 1.0}, {4, 50.0, 0.5},   {4, 0.0, 0.0},   {5, -20.0, 0.0},
    {5, 0.0, 0.5},    {5, 20.0, 1.0}, {6, 0.25, 0.25},  {7, 1.0, 1.0},   {8, 0.0, 0.0},
    {9, 1.0, 1.0},
};

// The middle rows show the curve: Release at 0.5 is 25 + 475 * 0.25 = 143.75, while linear
// Threshold at 0.5 is -30 + 20 = -10. Each row is checked through the pure conversions and again
// through the stored value.
TEST_F(TovrelParamTest, PlainAndNormalisedBothWays)
{
  for (const MappingRow& row : kMappings)
  {
    SCOPED_TRACE(::testing::Message() << "param " << row.idx << " plain " << row.plain);
    EXPECT_NEAR(P(row.idx).FromNormalized(row.normalized), row.plain, 1e-9);
    EXPECT_NEAR(P(row.idx).ToNormalized(row.plain), row.normalized, 1e-9);
    P(row.idx).SetNormalized(row.normalized);
    EXPECT_NEAR(P(row.idx).Value(), row.plain, 1e-9);
    EXPECT_NEAR(P(row.idx).GetNormalized(), row.normalized, 1e-9);
  }
}

struct ClampRow
{
  int idx;
  double input;
  // Chooses the setter: true for SetNormalized, false for Set.
  bool normalized;
  double expected; // plain value after Set / SetNormalized
};

// Normalised input is clamped before the curve is applied: -0.5 on Attack must give 0.02, while
// squaring it first would give 50.015. Switches round to the nearest step with 0.5 going up, so
// 0.49 gives 0. Parameters that are not stepped keep values between steps, such as 0.05 on Output.
const ClampRow kClamps[] = {
    {0, -100.0, false, -30.0}, {0, 100.0, false, 10.0},    {0, 1.5, true, 10.0},
    {1, -0.5, true, 0.02},     {1, 1.5, true, 200.0},      {2, 1000.0, false, 500.0},
    {7, 0.6, true, 1.0},       {7, 0.4, true, 0.0},        {7, 0.5, true, 1.0},
    {8, 0.4, false, 0.0},      {8, 0.5, false, 1.0},       {8, 0.49, false, 0.0},
    {9, -3.0, false, 0.0},     {9, 7.0, false, 1.0},       {6, 0.6, true, 0.6},
    {6, 0.6, false, 0.6},      {0, -12.34, false, -12.34}, {5, 0.05, false, 0.05},
};

TEST_F(TovrelParamTest, SetSnapsOnlySteppedValuesAndClamps)
{
  for (const ClampRow& row : kClamps)
  {
    SCOPED_TRACE(::testing::Message() << "param " << row.idx << " input " << row.input);
    if (row.normalized)
      P(row.idx).SetNormalized(row.input);
    else
      P(row.idx).Set(row.input);
    EXPECT_DOUBLE_EQ(P(row.idx).Value(), row.expected);
  }
}

TEST_F(TovrelParamTest, ThresholdKeepsUnsnappedValueAndReadsOneDecimal)
{
  P(0).Set(-12.34);
  // Only the text is rounded to one decimal; the stored value keeps both.
  EXPECT_EQ(P(0).Value(), -12.34);
  EXPECT_EQ(Display(0), "-12.3");
  EXPECT_EQ(DisplayWithLabel(0), "-12.3 dB");
}

TEST_F(TovrelParamTest, NormalisedOutsideUnitRangeIsClampedToNormalised01)
{
  EXPECT_EQ(P(0).ToNormalized(-1000.0), 0.0);
  EXPECT_EQ(P(1).ToNormalized(1000.0), 1.0);
  // -5 lies below Attack's minimum, so its position in the range is negative and has no real
  // square root. The clamp has to come before the root to give 0.
  EXPECT_EQ(P(1).ToNormalized(-5.0), 0.0);
}

TEST_F(TovrelParamTest, NaNPassesThroughTheSwitch)
{
  // Neither rounding nor clamping turns NaN into a number, even on a stepped parameter.
  P(9).Set(std::nan(""));
  EXPECT_TRUE(std::isnan(P(9).Value()));
}

struct LabelRow
{
  int idx;
  double value;
  const char* text;
};

// Halves round away from zero: 0.5 % reads "1 %", where printf rounding to even would give "0". A
// display text such as "Oversampling On" stands without a label, and parameters with an empty
// label get no trailing space.
const LabelRow kLabels[] = {
    {0, 10.0, "10.0 dB"},
    {1, 0.02, "0.0 ms"},
    {2, 100.0, "100 ms"},
    {3, 4.0, "4.0 :1"},
    {4, 100.0, "100 %"},
    {5, 0.0, "0.0 dB"},
    {9, 1.0, "Oversampling On"},
    {9, 0.0, "Oversampling Off"},
    {2, 99.5, "100 ms"},
    {4, 0.5, "1 %"},
    {6, 0.4, "0"},
    {8, 1.0, "1"},
};

TEST_F(TovrelParamTest, DisplayWithLabelTexts)
{
  for (const LabelRow& row : kLabels)
  {
    SCOPED_TRACE(row.text);
    P(row.idx).Set(row.value);
    EXPECT_EQ(DisplayWithLabel(row.idx), row.text);
  }
}

TEST_F(TovrelParamTest, OversamplingDisplayTexts)
{
  const IParam& p = P(9);
  ASSERT_EQ(p.NDisplayTexts(), 2);
  EXPECT_STREQ(p.GetDisplayText(0.0), "Oversampling Off");
  EXPECT_STREQ(p.GetDisplayText(1.0), "Oversampling On");
  // A display text belongs to one exact value, so 0.5 has none, and neither has a parameter
  // without texts.
  EXPECT_EQ(p.GetDisplayText(0.5), nullptr);
  EXPECT_EQ(P(0).GetDisplayText(10.0), nullptr);
  // Starts at a value no entry has, so the next check proves that it was written.
  double value = -1.0;
  EXPECT_STREQ(p.GetDisplayTextAtIdx(0, &value), "Oversampling Off");
  EXPECT_EQ(value, 0.0);
  EXPECT_STREQ(p.GetDisplayTextAtIdx(1, &value), "Oversampling On");
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(p.GetDisplayTextAtIdx(2), nullptr);
  EXPECT_EQ(p.GetDisplayTextAtIdx(-1), nullptr);

  WDL_String s;
  P(9).Set(1.0);
  // With false the display texts are skipped and the number itself is shown.
  P(9).GetDisplay(s, false);
  EXPECT_STREQ(s.Get(), "1");
  // This form formats the value passed in, here a normalised 0.0, although the parameter is still
  // set to 1.0.
  P(9).GetDisplay(0.0, true, s);
  EXPECT_STREQ(s.Get(), "Oversampling Off");
}

TEST_F(TovrelParamTest, DisplayOfArbitraryValues)
{
  WDL_String s;
  P(1).GetDisplay(0.5, true, s);
  EXPECT_STREQ(s.Get(), "50.0"); // 50.015
  P(0).GetDisplay(-12.36, false, s);
  EXPECT_STREQ(s.Get(), "-12.4");
  // The normalised 0.6 is snapped to 1 before it is formatted.
  P(7).GetDisplay(0.6, true, s);
  EXPECT_STREQ(s.Get(), "1");
}

struct TypedRow
{
  int idx;
  const char* typed;
  bool ok;
  // Read only when ok is true.
  double value;
};

// Numbers may have leading space and trailing text, and are then clamped and snapped like any
// other value: "100" on Threshold becomes 10. Display texts are matched with case. "nan" and "inf"
// are refused, although C's strtod would accept them.
const TypedRow kTyped[] = {
    {0, "-12.34", true, -12.34},
    {0, "5 dB", true, 5.0},
    {0, "100", true, 10.0},
    {0, "abc", false, 0.0},
    {0, "", false, 0.0},
    {0, "nan", false, 0.0},
    {0, "inf", false, 0.0},
    {7, "0.6", true, 1.0},
    {9, "Oversampling On", true, 1.0},
    {9, "Oversampling Off", true, 0.0},
    {9, "oversampling on", false, 0.0},
    {2, " 250", true, 250.0},
};

TEST_F(TovrelParamTest, TextTypedByTheHost)
{
  for (const TypedRow& row : kTyped)
  {
    SCOPED_TRACE(row.typed);
    // Rejected text must leave the caller's variable alone, so it starts at a value that no row
    // expects.
    double value = -999.0;
    EXPECT_EQ(P(row.idx).StringToValue(row.typed, value), row.ok);
    EXPECT_DOUBLE_EQ(value, row.ok ? row.value : -999.0);
  }
  double value = 0.0;
  EXPECT_FALSE(P(0).StringToValue(nullptr, value));
}

TEST(IParamTest, UninitialisedParameterHasTheFrameworkDefaults)
{
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_STREQ(p.GetName(), "");
  EXPECT_STREQ(p.GetLabel(), "");
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_EQ(p.GetDefault(), 0.0);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.GetDisplayPrecision(), 0);
  EXPECT_EQ(p.GetStepCount(), 1);
  EXPECT_FALSE(p.GetStepped());
  EXPECT_EQ(p.NDisplayTexts(), 0);
  // The step is 1, but without the stepped flag 0.3 is not snapped to 0.
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.3), 0.3); // linear
}

TEST(IParamTest, PrecisionIsTheNumberOfDecimalsOfTheStep)
{
  // Precision stops at 6 decimals, which 1e-9 and 1/3 both reach. 0.3 counts as one decimal
  // although it has no exact binary form, so the count must tolerate rounding error. A step of 0
  // gives 0.
  const struct
  {
    double step;
    int precision;
  } rows[] = {{1.0, 0},      {5.0, 0},  {0.5, 1},   {0.1, 1},     {0.25, 2},
              {0.01, 2},     {0.3, 1},  {0.001, 3}, {0.0001, 4},  {0.00001, 5},
              {0.000001, 6}, {1e-9, 6}, {0.125, 3}, {1.0 / 3, 6}, {0.0, 0}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.step);
    IParam p;
    p.InitDouble("p", 0., 0., 1., row.step);
    EXPECT_EQ(p.GetDisplayPrecision(), row.precision);
  }
}

TEST(IParamTest, InitIntMarksIntegerSteppedLinear)
{
  IParam p;
  p.InitInt("Count", 3, -2, 9, "x", IParam::kFlagCannotAutomate, "grp");
  EXPECT_EQ(p.Type(), IParam::kTypeInt);
  EXPECT_TRUE(p.GetStepped());
  EXPECT_FALSE(p.GetCanAutomate());
  // InitInt adds the stepped flag to the caller's flags instead of replacing them.
  EXPECT_EQ(p.GetFlags(), IParam::kFlagCannotAutomate | IParam::kFlagStepped);
  EXPECT_EQ(p.GetStep(), 1.0);
  // The range from -2 to 9 spans 11 steps of 1, and so holds 12 values.
  EXPECT_EQ(p.GetStepCount(), 11);
  EXPECT_STREQ(p.GetGroup(), "grp");
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 4.0); // -2 + 5.5 = 3.5, halves away from zero
  EXPECT_DOUBLE_EQ(p.GetDefault(true), 5.0 / 11.0);
}

TEST(IParamTest, DefaultIsSnappedAndClamped)
{
  IParam stepped;
  stepped.InitInt("s", 7, 0, 5);
  EXPECT_EQ(stepped.GetDefault(), 5.0);
  EXPECT_EQ(stepped.Value(), 5.0);
  IParam snapped;
  // 0.34 / 0.25 = 1.36, which rounds to one step, so the default becomes 0.25. Without the flag,
  // as in the next case, 0.34 is kept.
  snapped.InitDouble("d", 0.34, 0., 1., 0.25, "", IParam::kFlagStepped);
  EXPECT_DOUBLE_EQ(snapped.Value(), 0.25);
  IParam continuous;
  continuous.InitDouble("c", 0.34, 0., 1., 0.25);
  EXPECT_DOUBLE_EQ(continuous.Value(), 0.34);
  EXPECT_DOUBLE_EQ(continuous.GetDefault(true), 0.34);
}

TEST(IParamTest, LabelIsDroppedWhenTheWholePartHasADisplayText)
{
  IParam p;
  p.InitDouble("Gain", 0., 0., 2., 0.1, "dB");
  // Only 1.0 has a text. At 1.5 the number is still shown, but its whole part 1 matches that text,
  // so "dB" is dropped. At 0.5 and 2.0 the whole parts 0 and 2 have no text and the label stays.
  p.SetDisplayText(1.0, "unity");
  const struct
  {
    double value;
    const char* text;
    const char* label;
  } rows[] = {{0.5, "0.5 dB", "dB"}, {1.0, "unity", ""}, {1.5, "1.5", ""}, {2.0, "2.0 dB", "dB"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.value);
    p.Set(row.value);
    WDL_String s;
    p.GetDisplayWithLabel(s);
    EXPECT_STREQ(s.Get(), row.text);
    EXPECT_STREQ(p.GetDisplayLabel(), row.label);
  }
}

TEST(IParamTest, TextFieldsKeepAtMost31Characters)
{
  // 40 characters are longer than the limit, so each field must be cut to its first 31.
  const std::string longText(40, 'x');
  IParam p;
  p.InitDouble(longText.c_str(), 0., 0., 1., 1., longText.c_str(), 0, longText.c_str());
  p.SetDisplayText(0.0, longText.c_str());
  const std::string kept(31, 'x');
  EXPECT_EQ(p.GetName(), kept);
  EXPECT_EQ(p.GetLabel(), kept);
  EXPECT_EQ(p.GetGroup(), kept);
  EXPECT_EQ(p.GetDisplayText(0.0), kept);
  p.SetDisplayText(0.0, "zero"); // replaces, does not add
  EXPECT_EQ(p.NDisplayTexts(), 1);
  EXPECT_STREQ(p.GetDisplayText(0.0), "zero");
}

TEST(IParamTest, DisplayFunctionReplacesTheNumber)
{
  IParam p;
  // The function receives the plain 0.5 and writes "<1>"; the label is still appended after its
  // result.
  p.InitDouble("f", 0.5, 0., 1., 0.01, "Hz", 0, "", IParam::ShapeLinear(), IParam::kUnitCustom,
               [](double v, WDL_String& s) { s.SetFormatted(32, "<%g>", v * 2); });
  WDL_String s;
  p.GetDisplayWithLabel(s);
  EXPECT_STREQ(s.Get(), "<1> Hz");
}

TEST(IParamTest, ShapeIsTheParametersOwnCopy)
{
  IParam p;
  {
    IParam::ShapePowCurve shape(3.0);
    p.InitDouble("p", 0., 0., 8., 0.1, "", 0, "", shape);
    shape.mShape = 1.0; // a change to the caller's object must not reach the parameter
  }
  // 8 * 0.5^3 = 1 proves that the curve is still 3; with the changed exponent of 1 it would be 4.
  // The caller's shape no longer exists here either, so the parameter cannot be relying on it.
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 1.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(1.0), 0.5);
}

} // namespace
