/*
 * Checks single parameters, list parameters and the container that holds them. Values travel in
 * normalized form from 0 to 1; a parameter limits what it stores to that range and converts to and
 * from display text, and a list parameter also maps the range onto its entries. The container
 * finds the same objects by position or by id, two numbers the tests keep different on purpose.
 */
#include "ParameterContainer.h"
#include "StringListParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Copies up to the terminating zero. Comparing the arrays themselves would compare addresses, not
// text.
std::u16string text(const String128 s)
{
  return std::u16string(s);
}

TEST(Parameter, KeepsItsDescriptionAndStartsAtTheDefault)
{
  Parameter p(u"Threshold", 7, u"dB", 0.75, 0, ParameterInfo::kCanAutomate, kRootUnitId, u"Thr");
  const ParameterInfo& info = p.getInfo();
  EXPECT_EQ(info.id, 7u);
  EXPECT_EQ(text(info.title), u"Threshold");
  EXPECT_EQ(text(info.shortTitle), u"Thr");
  EXPECT_EQ(text(info.units), u"dB");
  EXPECT_EQ(info.stepCount, 0);
  EXPECT_EQ(info.defaultNormalizedValue, 0.75);
  EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
  EXPECT_EQ(p.getNormalized(), 0.75);
}

TEST(Parameter, SetNormalizedClampsAndRefusesNaN)
{
  struct Case
  {
    double value;
    double stored;
    bool changed;
  };
  // One parameter goes through all the rows, so their order matters. The second 0.25 reports no
  // change because the first has already stored it, and the NaN row expects the 0.0 left by the
  // row before.
  Parameter p(u"x", 1);
  for (const auto& c :
       {Case{0.25, 0.25, true}, Case{0.25, 0.25, false}, Case{1.5, 1.0, true},
        Case{-3.0, 0.0, true}, Case{std::numeric_limits<double>::quiet_NaN(), 0.0, false}})
  {
    EXPECT_EQ(p.setNormalized(c.value), c.changed) << c.value;
    EXPECT_EQ(p.getNormalized(), c.stored) << c.value;
  }
}

TEST(Parameter, ConvertsToAndFromText)
{
  Parameter p(u"x", 1);
  p.setPrecision(2);
  String128 s;
  // With two decimals 0.126 is rounded to 0.13, not cut to 0.12.
  p.toString(0.126, s);
  EXPECT_EQ(text(s), u"0.13");
  ParamValue v = -1.0;
  EXPECT_TRUE(p.fromString(u"0.5", v));
  EXPECT_EQ(v, 0.5);
  EXPECT_TRUE(p.fromString(u"0.25 ", v));
  EXPECT_EQ(v, 0.25);
  // A trailing space was accepted above, but other trailing characters are not. The word nan is
  // refused too, although common number parsers accept it.
  for (const char16_t* bad : {u"", u"abc", u"0.5dB", u"nan"})
    EXPECT_FALSE(p.fromString(bad, v))
        << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  EXPECT_FALSE(p.fromString(nullptr, v));
}

TEST(StringListParameter, HasOneStepFewerThanEntries)
{
  StringListParameter p(u"Bypass", 65536, nullptr,
                        ParameterInfo::kCanAutomate | ParameterInfo::kIsList |
                            ParameterInfo::kIsBypass);
  // Written as a number, so the test pins the bit values of the three flags and not just their
  // names.
  EXPECT_EQ(p.getInfo().flags, 0x10009);
  p.appendString(u"off");
  EXPECT_EQ(p.getInfo().stepCount, 0);
  p.appendString(u"on");
  EXPECT_EQ(p.getInfo().stepCount, 1);
  EXPECT_EQ(p.getStringCount(), 2);
  EXPECT_EQ(p.getNormalized(), 0.0);
}

TEST(StringListParameter, MapsNormalizedValuesToEntries)
{
  StringListParameter p(u"Mode", 3);
  for (const char16_t* entry : {u"a", u"b", u"c"})
    p.appendString(entry);
  struct Case
  {
    double normalized;
    double index;
    const char16_t* text;
  };
  // Three entries split the range into thirds: 0.33 * 3 = 0.99 gives index 0 and 0.34 * 3 = 1.02
  // gives index 1. At 1.0 the product is 3, one past the last entry, so the index is held at 2.
  const Case cases[] = {{0.0, 0, u"a"}, {0.33, 0, u"a"}, {0.34, 1, u"b"},
                        {0.5, 1, u"b"}, {0.66, 1, u"b"}, {0.67, 2, u"c"},
                        {1.0, 2, u"c"}, {-1.0, 0, u"a"}, {2.0, 2, u"c"}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(p.toPlain(c.normalized), c.index) << c.normalized;
    String128 s;
    p.toString(c.normalized, s);
    EXPECT_EQ(text(s), c.text) << c.normalized;
  }
  // The way back divides by the step count, not the entry count: index 1 of 3 entries gives 1 / 2
  // = 0.5. An index past the end, such as 7, counts as the last.
  EXPECT_EQ(p.toNormalized(0), 0.0);
  EXPECT_EQ(p.toNormalized(1), 0.5);
  EXPECT_EQ(p.toNormalized(2), 1.0);
  EXPECT_EQ(p.toNormalized(7), 1.0);

  ParamValue v = -1;
  EXPECT_TRUE(p.fromString(u"c", v));
  EXPECT_EQ(v, 1.0);
  EXPECT_FALSE(p.fromString(u"d", v));
  EXPECT_TRUE(p.replaceString(2, u"z"));
  // Replacing works on existing indices 0 to 2 and does not append.
  EXPECT_FALSE(p.replaceString(3, u"w"));
  EXPECT_TRUE(p.fromString(u"z", v));
}

TEST(ParameterContainer, FindsParametersByIdAndByIndex)
{
  ParameterContainer container;
  auto* bypass = new StringListParameter(u"Bypass", 65536);
  ASSERT_EQ(container.addParameter(bypass), bypass);
  Parameter* threshold =
      container.addParameter(u"Threshold", u"dB", 0, 1.0, ParameterInfo::kCanAutomate, 0);
  ASSERT_NE(threshold, nullptr);
  ParameterInfo info;
  info.id = 9;
  Parameter* oversampling = container.addParameter(info);
  ASSERT_NE(oversampling, nullptr);

  EXPECT_EQ(container.getParameterCount(), 3);
  EXPECT_EQ(container.getParameterByIndex(0), bypass);
  EXPECT_EQ(container.getParameterByIndex(1), threshold);
  EXPECT_EQ(container.getParameterByIndex(2), oversampling);
  EXPECT_EQ(container.getParameterByIndex(3), nullptr);
  EXPECT_EQ(container.getParameterByIndex(-1), nullptr);
  // Here id and position disagree: id 0 belongs to the parameter at index 1, and id 1 to none, so
  // mixing up the two lookups would fail.
  EXPECT_EQ(container.getParameter(65536), bypass);
  EXPECT_EQ(container.getParameter(0), threshold);
  EXPECT_EQ(container.getParameter(9), oversampling);
  EXPECT_EQ(container.getParameter(1), nullptr);

  // A second parameter with an id taken is refused, and the first stays.
  EXPECT_EQ(container.addParameter(new Parameter(u"again", 9)), nullptr);
  EXPECT_EQ(container.addParameter(nullptr), nullptr);
  EXPECT_EQ(container.getParameterCount(), 3);
  EXPECT_EQ(container.getParameter(9), oversampling);

  // The raw pointers taken above are not used after this point.
  container.removeAll();
  EXPECT_EQ(container.getParameterCount(), 0);
  EXPECT_EQ(container.getParameter(0), nullptr);
}

} // namespace
