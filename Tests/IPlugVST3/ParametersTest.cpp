/*
 * These tests cover what a host sees of the plug-in outside processing: its parameter list, the
 * conversions between plain values, normalized values and text, its unit, its interfaces and its
 * life cycle. Most of the parameter checks run through tables whose rows hold an input and the
 * expected answers. The plug-in must be initialized before it has any parameters to show, so the
 * fixture does that with a host context, while the life cycle test controls the calls itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "IConnectionPoint.h"
#include "TestSupport.h"

using namespace testing_vst3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

class ParametersTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(plug->initialize(host->AsUnknown()), kResultOk); }
  void TearDown() override { plug->terminate(); }

  // Declared before the plug-in so that it is destroyed after it; members go in reverse order.
  IPtr<HostContext> host = IPtr<HostContext>::adopt(new HostContext());
  PlugPtr plug = MakePlug();
};

struct HostParamRow
{
  ParamID id;
  const char* title;
  const char* units;
  int32 stepCount;
  // Given to six decimals, which is why the comparison allows a difference of 5e-7.
  double defaultNormalized;
  const char* defaultText;
  // A bit set: 0x10009 is 0x10000 + 8 + 1, the SDK's flags for bypass, list and automatable. The
  // other rows carry the automatable bit alone.
  int32 flags;
};

// The host's list, in its order.
const HostParamRow kHostParams[] = {
    {65536, "Bypass", "", 1, 0.0, "off", 0x10009},
    {0, "Threshold", "dB", 0, 1.0, "10.0", 1},
    {1, "Attack", "ms", 0, 0.223394, "10.0", 1},
    {2, "Release", "ms", 0, 0.397360, "100", 1},
    {3, "Ratio", ":1", 0, 0.397360, "4.0", 1},
    {4, "Mix", "%", 0, 1.0, "100", 1},
    {5, "Output", "dB", 0, 0.5, "0.0", 1},
    {6, "", "", 1, 0.0, "0", 1},
    {7, "External Sidechain", "", 1, 0.0, "0", 1},
    {8, "Bypass", "", 1, 1.0, "1", 1},
    {9, "Oversampling", "", 1, 0.0, "Oversampling Off", 1},
};

TEST_F(ParametersTest, HostSeesElevenParametersInOrderWithTheirDescriptions)
{
  ASSERT_EQ(plug->getParameterCount(), 11);
  for (int32 i = 0; i < 11; ++i)
  {
    // The position in the list is not the identifier: the host bypass, 65536, comes first, so
    // position 1 holds parameter 0 and position 10 holds parameter 9.
    const HostParamRow& row = kHostParams[i];
    SCOPED_TRACE(row.title);
    ParameterInfo info{};
    ASSERT_EQ(plug->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, row.id);
    EXPECT_EQ(Ascii(info.title), row.title);
    EXPECT_EQ(Ascii(info.units), row.units);
    EXPECT_EQ(info.stepCount, row.stepCount);
    EXPECT_NEAR(info.defaultNormalizedValue, row.defaultNormalized, 5e-7);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.flags, row.flags);

    String128 text{};
    ASSERT_EQ(plug->getParamStringByValue(row.id, info.defaultNormalizedValue, text), kResultOk);
    EXPECT_EQ(Ascii(text), row.defaultText);
    // Before anything is written, the host-side value already equals the advertised default.
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(row.id), info.defaultNormalizedValue);
  }
  ParameterInfo info{};
  EXPECT_EQ(plug->getParameterInfo(11, info), kResultFalse);
}

TEST_F(ParametersTest, ExactDefaultsOfTheCurvedParameters)
{
  ParameterInfo info{};
  // Position 2 is Attack and position 4 is Ratio, one above their identifiers. Both curves square
  // the normalized value, so the default needs a root: (10 - 0.02) / 199.98 for Attack and (4 - 1)
  // / 19 for Ratio.
  plug->getParameterInfo(2, info);
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, std::sqrt(9.98 / 199.98));
  plug->getParameterInfo(4, info);
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, std::sqrt(3.0 / 19.0));
}

// One round trip. The plain value that comes back differs from the one given where it was clamped
// or rounded: 25 on parameter 0 becomes 1.0 and returns as 10.
struct Conversion
{
  ParamID id;
  double plain;      // typed or given plain value
  double normalized; // what it maps to
  double plainBack;  // normalised back to plain
  const char* text;  // the text of that normalised value
};

// Plain -> normalised -> plain and text, and the rounding of the switches.
const Conversion kConversions[] = {
    {0, -12.34, (-12.34 + 30.0) / 40.0, -12.34, "-12.3"},
    {0, -30.0, 0.0, -30.0, "-30.0"},
    {0, 25.0, 1.0, 10.0, "10.0"}, // clamped
    {1, 50.0, std::sqrt((50.0 - 0.02) / 199.98), 50.0, "50.0"},
    {2, 300.0, std::sqrt(275.0 / 475.0), 300.0, "300"},
    {3, 20.0, 1.0, 20.0, "20.0"},
    {4, 50.0, 0.5, 50.0, "50"},
    {5, -20.0, 0.0, -20.0, "-20.0"},
    {5, 7.26, 27.26 / 40.0, 7.26, "7.3"},
    {7, 0.6, 1.0, 1.0, "1"},
    {7, 0.4, 0.0, 0.0, "0"},
    {8, 0.5, 1.0, 1.0, "1"},
    {9, 1.0, 1.0, 1.0, "Oversampling On"},
    {9, -3.0, 0.0, 0.0, "Oversampling Off"},
    {6, 0.3, 0.3, 0.3, "0"},
    {65536, 1.0, 1.0, 1.0, "on"},
    {65536, 0.0, 0.0, 0.0, "off"},
};

TEST_F(ParametersTest, ConversionsBothWays)
{
  for (const Conversion& c : kConversions)
  {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " plain " << c.plain);
    const double normalized = plug->plainParamToNormalized(c.id, c.plain);
    EXPECT_NEAR(normalized, c.normalized, 1e-12);
    // Takes the result of the first conversion instead of the table's value, so this is a true
    // round trip. Parameter 6 is a special case: it reports one step, yet 0.3 passes through
    // unrounded both ways and is merely shown as "0".
    EXPECT_NEAR(plug->normalizedParamToPlain(c.id, normalized), c.plainBack, 1e-12);
    String128 text{};
    ASSERT_EQ(plug->getParamStringByValue(c.id, normalized, text), kResultOk);
    EXPECT_EQ(Ascii(text), c.text);
  }
}

struct TypedText
{
  ParamID id;
  const char* text;
  bool accepted;
  // Not looked at for a rejected text.
  double normalized;
};

// A unit after the number is ignored, 150 is clamped to the top of the range, and 0.6 on a switch
// rounds up. The last row has a valid number but an identifier that no parameter has.
const TypedText kTypedTexts[] = {
    {0, "-12.34", true, (-12.34 + 30.0) / 40.0},
    {0, "-12.34 dB", true, (-12.34 + 30.0) / 40.0},
    {0, "loud", false, 0.0},
    {7, "0.6", true, 1.0},
    {9, "Oversampling On", true, 1.0},
    {9, "Oversampling Off", true, 0.0},
    {4, "150", true, 1.0},
    {65536, "on", true, 1.0},
    {65536, "off", true, 0.0},
    {65536, "maybe", false, 0.0},
    {12, "1", false, 0.0},
};

TEST_F(ParametersTest, TypedTextsBecomeValues)
{
  for (const TypedText& t : kTypedTexts)
  {
    SCOPED_TRACE(t.text);
    // A named, writable copy, because the interface takes a pointer to non-const characters.
    std::u16string text = Utf16(t.text);
    // Lies outside the normalized range, so a call that reports success without writing a result
    // fails the check.
    ParamValue normalized = -1.0;
    const tresult result = plug->getParamValueByString(t.id, text.data(), normalized);
    EXPECT_EQ(result, t.accepted ? kResultOk : kResultFalse);
    if (t.accepted)
    {
      EXPECT_NEAR(normalized, t.normalized, 1e-12);
    }
  }
}

TEST_F(ParametersTest, ThresholdKeepsItsTypedValueUnsnapped)
{
  const double normalized = plug->plainParamToNormalized(0, -12.34);
  ASSERT_EQ(plug->setParamNormalized(0, normalized), kResultOk);
  // Rounding to one decimal belongs to the display; the stored value keeps the second one.
  EXPECT_NEAR(plug->GetParam(0)->Value(), -12.34, 1e-12);
  WDL_String display;
  plug->GetParam(0)->GetDisplay(display);
  EXPECT_STREQ(display.Get(), "-12.3");
}

TEST_F(ParametersTest, OneRootUnitWithoutProgramList)
{
  ASSERT_EQ(plug->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(plug->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_EQ(unit.programListId, kNoProgramListId);
  EXPECT_EQ(Ascii(unit.name), "Root");
  EXPECT_EQ(plug->getProgramListCount(), 0);
  // The framework still holds its one unused preset slot.
  EXPECT_EQ(plug->NPresets(), 1);
  EXPECT_STREQ(plug->GetPresetName(0), "empty");
}

TEST_F(ParametersTest, NoMidiMappingAndChannelInfosAccepted)
{
  // An arbitrary mark that shows the refused calls leave the caller's variable alone.
  ParamID id = 1234;
  for (CtrlNumber cc : {CtrlNumber(0), CtrlNumber(1), CtrlNumber(7), CtrlNumber(127)})
    EXPECT_EQ(plug->getMidiControllerAssignment(0, 0, cc, id), kResultFalse);
  EXPECT_EQ(id, 1234u);
  EXPECT_EQ(plug->setChannelContextInfos(nullptr), kResultOk);
  EXPECT_EQ(plug->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(plug->getBusCount(kEvent, kOutput), 0);
}

TEST_F(ParametersTest, AnswersItsInterfacesAndNoOthers)
{
  auto answers = [&](const TUID iid)
  {
    void* obj = nullptr;
    const tresult result = plug->queryInterface(iid, &obj);
    // The query added a reference that has to be given back, or the counts at the end of the test
    // would be too high. The cast from void holds for any of these interfaces because they all
    // begin with FUnknown.
    if (obj)
      static_cast<FUnknown*>(obj)->release();
    return result == kResultOk && obj != nullptr;
  };
  EXPECT_TRUE(answers(IComponent::iid));
  EXPECT_TRUE(answers(IAudioProcessor::iid));
  EXPECT_TRUE(answers(IEditController::iid));
  EXPECT_TRUE(answers(IEditController2::iid));
  EXPECT_TRUE(answers(IUnitInfo::iid));
  EXPECT_TRUE(answers(IMidiMapping::iid));
  EXPECT_TRUE(answers(ChannelContext::IInfoListener::iid));
  EXPECT_TRUE(answers(Steinberg::IPluginBase::iid));
  EXPECT_TRUE(answers(FUnknown::iid));
  EXPECT_FALSE(answers(IConnectionPoint::iid));
  EXPECT_FALSE(answers(IProcessContextRequirements::iid));
  EXPECT_FALSE(answers(IPlugView::iid));

  // Every interface leads back to the same object and its one count.
  void* midi = nullptr;
  plug->queryInterface(IMidiMapping::iid, &midi);
  // An object with several bases has a different address for each, so both pointers are brought to
  // the same interface type before they are compared.
  EXPECT_EQ(static_cast<IMidiMapping*>(midi), static_cast<IMidiMapping*>(plug.get()));
  // One reference is held by the smart pointer, the other was added by the query.
  EXPECT_EQ(plug->getRefCount(), 2u);
  static_cast<IMidiMapping*>(midi)->release();
  EXPECT_EQ(plug->getRefCount(), 1u);
}

TEST(ParametersLifecycle, TerminateDropsTheHostObjectsAndInitializeBuildsThemAgain)
{
  PlugPtr plug = MakePlug();
  EXPECT_EQ(plug->getParameterCount(), 0);
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  // A second initialization is refused, and the unchanged count of 11 below shows that it did not
  // append the parameters again.
  EXPECT_EQ(plug->initialize(nullptr), kResultFalse);
  EXPECT_EQ(plug->getParameterCount(), 11);
  EXPECT_EQ(plug->terminate(), kResultOk);
  EXPECT_EQ(plug->getParameterCount(), 0);
  EXPECT_EQ(plug->getUnitCount(), 0);
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  // Still 11, so the list was rebuilt from nothing and not added to an old one.
  EXPECT_EQ(plug->getParameterCount(), 11);
  EXPECT_EQ(plug->getUnitCount(), 1);
  ASSERT_NE(plug->GetBypassParameter(), nullptr);
  plug->terminate();
}

} // namespace
