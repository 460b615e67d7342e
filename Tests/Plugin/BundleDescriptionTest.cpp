// The built bundle as a host first meets it: the factory, the class, instance creation and the
// host's view of the parameters.

#include "BundleRig.h"
#include "IMidiMapping.h"
#include "IPlugView.h"
#include "IUnitInfo.h"
#include "TovrelConfig.h"
#include "UString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <latch>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using rig::kClassId;

namespace
{

// Inspects what the built bundle tells a host before and around processing: factory and class
// data, reference counts, parameter list and conversions, units and editor size. Most tests load
// the module through LoadBundle and ask its factory directly, while the parameter tests share a
// fixture that creates a fresh plug-in for each test and talks to its controller. RawModule opens
// the library without the harness, so that the count of factory references is the test's own. The
// last test runs silent blocks through a full rig in both sample sizes and compares the 64-bit
// output with the reference.
std::shared_ptr<harness::Module> LoadBundle()
{
  std::string error;
  auto module = harness::Module::load(rig::kBundlePath, &error);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
  // function has one to return. A failed load therefore comes back as null, and each caller
  // asserts on it before use.
  EXPECT_TRUE(module) << error;
  return module;
}

// The harness takes the bundle directory, but dlopen needs the library file inside it. The fixed
// architecture folder ties RawModule to x86-64 Linux.
std::string SoPath()
{
  return rig::kBundlePath + "/Contents/x86_64-linux/Tovrel.so";
}

TEST(BundleFactory, DescribesTheMaker)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  const PFactoryInfo info = module->factoryInfo();
  EXPECT_STREQ(info.vendor, "Quillmere");
  EXPECT_STREQ(info.url, tovrel::kMakerWebAddress);
  EXPECT_STREQ(info.email, tovrel::kMakerEmail);
  EXPECT_EQ(info.flags, 16);
  // Strictly less, since the fixed arrays must also hold the terminating zero.
  EXPECT_LT(std::strlen(tovrel::kMakerWebAddress), sizeof(info.url));
  EXPECT_LT(std::strlen(tovrel::kMakerEmail), sizeof(info.email));
}

TEST(BundleFactory, DescribesTheOneClassFieldByField)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  ASSERT_EQ(module->factory()->countClasses(), 1);
  const auto classes = module->classes();
  ASSERT_EQ(classes.size(), 1u);
  const harness::ClassInfo& c = classes[0];
  EXPECT_EQ(c.cid, FUID::fromTUID(kClassId));
  EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(c.category, "Audio Module Class");
  EXPECT_EQ(c.name, "Tovrel");
  EXPECT_EQ(c.classFlags, 2u);
  EXPECT_EQ(c.subCategories, "Fx|Dynamics");
  EXPECT_EQ(c.vendor, "");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.sdkVersion, "VST 3.7.6");
  EXPECT_EQ(c.unicodeName, u"Tovrel");

  // The old-style description carries the same identifier, category and name.
  PClassInfo plain;
  ASSERT_EQ(module->factory()->getClassInfo(0, &plain), kResultOk);
  EXPECT_EQ(std::memcmp(plain.cid, kClassId, sizeof(TUID)), 0);
  EXPECT_STREQ(plain.category, "Audio Module Class");
  EXPECT_STREQ(plain.name, "Tovrel");
}

TEST(BundleFactory, IdentifierBytesAreTheFourWordsMostSignificantFirst)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  PClassInfo2 info;
  auto factory2 = queryAs<IPluginFactory2>(module->factory());
  ASSERT_TRUE(factory2);
  ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
  // Each 32-bit word is laid out from its highest byte: 0xF2AEE70D gives F2 AE E7 0D. The third
  // and fourth words read as characters, so "Qmre" is 0x516D7265 and must equal kMakerCode, as
  // "Tvr1" must equal kPluginCode.
  const unsigned char expected[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                      'Q',  'm',  'r',  'e',  'T',  'v',  'r',  '1'};
  // The identifier is an array of plain char; where that is signed, 0xF2 would read as a negative
  // number and never equal 242 without the cast.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(static_cast<unsigned char>(info.cid[i]), expected[i]) << "byte " << i;
  const FUID id = FUID::fromTUID(info.cid);
  EXPECT_EQ(id.getLong1(), 0xF2AEE70Du);
  EXPECT_EQ(id.getLong2(), 0x00DE4F4Eu);
  EXPECT_EQ(id.getLong3(), tovrel::kMakerCode);
  EXPECT_EQ(id.getLong4(), tovrel::kPluginCode);
}

// The module as a host holds it without the harness: opened, entered, and its factory taken
// and released by hand, so that the last release can be seen.
class RawModule
{
public:
  // A failed dlopen leaves all three members at their defaults, so the test needs to look only at
  // entered and getFactory.
  RawModule()
  {
    handle = dlopen(SoPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
      return;
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    // True only if ModuleEntry was found and itself returned true; the destructor relies on this
    // to pair the exit call with a successful entry.
    entered = entry && entry(handle);
  }
  // ModuleExit lives in the library, so it has to run before dlclose. This also covers a test that
  // returns early from a failed ASSERT.
  ~RawModule()
  {
    if (entered)
      reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"))();
    if (handle)
      dlclose(handle);
  }
  void* handle = nullptr;
  bool entered = false;
  GetFactoryProc getFactory = nullptr;
};

TEST(BundleFactory, IsSharedWhileReferencedAndMadeAnewAfterTheLastRelease)
{
  RawModule raw;
  ASSERT_TRUE(raw.entered && raw.getFactory);

  // Every getFactory call hands the caller a reference of its own. Two calls make a count of 2, so
  // the release through `again` leaves 1 and `first` stays usable.
  IPluginFactory* first = raw.getFactory();
  ASSERT_NE(first, nullptr);
  IPluginFactory* again = raw.getFactory();
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->countClasses(), 1);
  EXPECT_EQ(again->release(), 1u); // there were two references
  PClassInfo2 before;
  ASSERT_EQ(queryAs<IPluginFactory2>(first)->getClassInfo2(0, &before), kResultOk);
  // queryAs took and gave back a reference; the caller's is the last one.
  EXPECT_EQ(first->release(), 0u);

  // From here `first` is dangling. The new pointer is not compared with it, because an allocator
  // may hand out the same address again.
  IPluginFactory* renewed = raw.getFactory();
  ASSERT_NE(renewed, nullptr);
  EXPECT_EQ(renewed->countClasses(), 1); // registered once more, not twice
  EXPECT_EQ(renewed->addRef(), 2u);      // a fresh count: the caller's reference and this one
  EXPECT_EQ(renewed->release(), 1u);
  PClassInfo2 after;
  ASSERT_EQ(queryAs<IPluginFactory2>(renewed)->getClassInfo2(0, &after), kResultOk);
  // Compares whole structs, including the bytes behind each string's terminator, so the renewed
  // factory must fill every field identically.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(renewed->release(), 0u);
}

TEST(BundleFactory, EveryCreationIsANewIndependentInstance)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  auto a = module->create<IComponent>(kClassId);
  auto b = module->create<IComponent>(kClassId);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  // The audio processor, the component and the controller are the one object.
  auto processor = queryAs<IAudioProcessor>(a.get());
  auto controller = queryAs<IEditController>(a.get());
  ASSERT_TRUE(processor && controller);
  // Pointers to different interfaces of one object may differ, so identity is tested by asking for
  // the same interface again, this time by way of the processor.
  EXPECT_EQ(queryAs<IComponent>(processor.get()).get(), a.get());

  auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  ASSERT_EQ(a->initialize(host->unknownCast()), kResultOk);
  ASSERT_EQ(b->initialize(host->unknownCast()), kResultOk);
  auto controllerB = queryAs<IEditController>(b.get());
  ASSERT_EQ(controller->setParamNormalized(rig::kThreshold, 0.25), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(rig::kThreshold), 0.25);
  // Instance b was never written to, so it must still hold the threshold's default, 1.0 in
  // kHostParams.
  EXPECT_EQ(controllerB->getParamNormalized(rig::kThreshold), 1.0);
  a->terminate();
  b->terminate();
}

TEST(BundleFactory, InstancesCreatedFromTwoThreadsAtOnceAreBothMade)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  // One round may miss an overlap between the two creations; repeating gives a race more chances
  // to show.
  for (int round = 0; round < 8; ++round)
  {
    // Each thread writes only its own element and both are joined before the main thread reads, so
    // no lock is needed.
    IPtr<IAudioProcessor> made[2];
    std::latch start(2);
    auto create = [&](int k)
    {
      // Neither thread goes on until both have arrived, which puts the two creations as close
      // together as possible.
      start.arrive_and_wait();
      made[k] = module->create<IAudioProcessor>(kClassId);
    };
    std::thread one(create, 0);
    std::thread two(create, 1);
    one.join();
    two.join();
    ASSERT_TRUE(made[0] && made[1]) << "round " << round;
    EXPECT_NE(made[0].get(), made[1].get());
    EXPECT_EQ(made[0]->getLatencySamples(), 0u);
    EXPECT_EQ(made[1]->getLatencySamples(), 0u);
  }
}

TEST(BundleFactory, AnUnansweredInterfaceGivesNull)
{
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  // A non-null marker, so that a null afterwards shows that createInstance wrote the pointer.
  // IHostApplication is an interface the host implements, so the plug-in has no reason to answer
  // it.
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(module->factory()->createInstance(kClassId, IHostApplication::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // An unknown class likewise.
  obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(module->factory()->createInstance(FUID(1, 2, 3, 4).toTUID(), IComponent::iid, &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

// The host's parameter list after initialisation.
struct HostParam
{
  ParamID id;
  std::u16string title;
  std::u16string units;
  int32 stepCount;
  // Rounded to six decimals, which is why it is compared within 5e-7.
  double defaultNormalized;
  std::u16string defaultText;
  int32 flags;
};

// The rows stand in the order of the host's index, which is not the order of the ids: 65536 comes
// first. Two parameters are titled "Bypass" and have opposite defaults, so tell them apart by id.
// The odd defaults come from a squared curve: attack 10 ms is sqrt((10 - 0.02) / 199.98) =
// 0.223394. Release and ratio agree because 75/475 and 3/19 are the same fraction.
const HostParam kHostParams[] = {
    {65536, u"Bypass", u"", 1, 0.0, u"off", 0x10009},
    {0, u"Threshold", u"dB", 0, 1.0, u"10.0", 1},
    {1, u"Attack", u"ms", 0, 0.223394, u"10.0", 1},
    {2, u"Release", u"ms", 0, 0.397360, u"100", 1},
    {3, u"Ratio", u":1", 0, 0.397360, u"4.0", 1},
    {4, u"Mix", u"%", 0, 1.0, u"100", 1},
    {5, u"Output", u"dB", 0, 0.5, u"0.0", 1},
    {6, u"", u"", 1, 0.0, u"0", 1},
    {7, u"External Sidechain", u"", 1, 0.0, u"0", 1},
    {8, u"Bypass", u"", 1, 1.0, u"1", 1},
    {9, u"Oversampling", u"", 1, 0.0, u"Oversampling Off", 1},
};

class BundleParameters : public ::testing::Test
{
protected:
  // gtest skips the test body after a fatal failure here, so the tests use plugin and controller
  // without checking them again.
  void SetUp() override
  {
    module = LoadBundle();
    ASSERT_TRUE(module);
    std::string error;
    plugin = harness::Plugin::create(module, kClassId, host->unknownCast(), &error);
    ASSERT_TRUE(plugin) << error;
    controller = plugin->controller();
  }

  std::u16string text(ParamID id, double normalized)
  {
    // Zeroed first, so that a failed call leaves an empty string to compare instead of stray
    // characters.
    String128 s{};
    EXPECT_EQ(controller->getParamStringByValue(id, normalized, s), kResultOk);
    return s;
  }

  // Members are destroyed in reverse order: the plug-in goes first, then the module with its code,
  // and the host context last. Keep this order when adding members.
  IPtr<harness::HostApplication> host =
      IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  std::shared_ptr<harness::Module> module;
  std::unique_ptr<harness::Plugin> plugin;
  // A plain pointer obtained from plugin, not a reference of its own; use it only while plugin
  // lives.
  IEditController* controller = nullptr;
};

TEST_F(BundleParameters, TheHostListsElevenInOrderWithTheirTitlesUnitsStepsDefaultsAndTexts)
{
  ASSERT_EQ(controller->getParameterCount(), 11);
  for (int32 i = 0; i < 11; ++i)
  {
    const HostParam& want = kHostParams[i];
    ParameterInfo info;
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    SCOPED_TRACE(testing::Message() << "host order " << i + 1 << ", id " << want.id);
    EXPECT_EQ(info.id, want.id);
    EXPECT_EQ(std::u16string(info.title), want.title);
    EXPECT_EQ(std::u16string(info.units), want.units);
    EXPECT_EQ(info.stepCount, want.stepCount);
    EXPECT_NEAR(info.defaultNormalizedValue, want.defaultNormalized, 5e-7);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, want.flags);
    // Uses the exact default the plug-in reported, since the table's rounded value could display
    // differently.
    EXPECT_EQ(text(info.id, info.defaultNormalizedValue), want.defaultText);
    // Exact, because a fresh instance must sit on its defaults and not merely near them.
    EXPECT_EQ(controller->getParamNormalized(info.id), info.defaultNormalizedValue);
  }
  // Index 11 is one past the last entry. Any result but success will do.
  ParameterInfo beyond;
  EXPECT_NE(controller->getParameterInfo(11, beyond), kResultOk);
}

// Conversions the host makes through the parameter objects, both ways.
struct Conversion
{
  ParamID id;
  double normalized;
  double plain;
  std::u16string text;
};

TEST_F(BundleParameters, ConvertBetweenNormalisedPlainAndText)
{
  // Threshold, mix and output are linear: -30 + 0.4415 x 40 = -12.34. Attack, release and ratio
  // follow the square of the normalised value, so release at 0.5 is 25 + 475 x 0.25 = 143.75,
  // displayed as 144.
  const Conversion table[] = {
      {0, 0.4415, -12.34, u"-12.3"}, // continuous: not snapped to its 0.1 step
      {0, 0.0, -30.0, u"-30.0"},
      {1, 0.5, 0.02 + 199.98 * 0.25, u"50.0"},
      {2, 0.5, 25.0 + 475.0 * 0.25, u"144"},
      {3, 1.0, 20.0, u"20.0"},
      {4, 0.5, 50.0, u"50"},
      {5, 0.25, -10.0, u"-10.0"},
      {7, 0.6, 1.0, u"1"}, // switches round to the nearest whole number
      {7, 0.4, 0.0, u"0"},
      {8, 0.5, 1.0, u"1"},
      {9, 1.0, 1.0, u"Oversampling On"},
  };
  for (const Conversion& c : table)
  {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " at " << c.normalized);
    EXPECT_NEAR(controller->normalizedParamToPlain(c.id, c.normalized), c.plain, 1e-9);
    EXPECT_EQ(text(c.id, c.normalized), c.text);
  }
  EXPECT_NEAR(controller->plainParamToNormalized(0, -12.34), 0.4415, 1e-12);
  EXPECT_NEAR(controller->plainParamToNormalized(1, 10.0), 0.223394, 5e-7);
  // The inverse of the squared curve over the ratio's range of 1 to 20: (9 - 1) / 19, then the
  // square root.
  EXPECT_NEAR(controller->plainParamToNormalized(3, 9.0), std::sqrt(8.0 / 19.0), 1e-12);
  EXPECT_EQ(controller->plainParamToNormalized(4, 150.0), 1.0); // clamped

  // Typed text: a number (units ignored) or a display text.
  ParamValue v = -1;
  String128 typed{};
  UString(typed, 128).fromAscii("-12.34");
  ASSERT_EQ(controller->getParamValueByString(0, typed, v), kResultOk);
  EXPECT_NEAR(controller->normalizedParamToPlain(0, v), -12.34, 1e-9);
  UString(typed, 128).fromAscii("0.6");
  ASSERT_EQ(controller->getParamValueByString(7, typed, v), kResultOk);
  // Compared as a plain value, because a normalised 0.6 and 1.0 both mean "on" for this switch.
  EXPECT_EQ(controller->normalizedParamToPlain(7, v), 1.0);
  UString(typed, 128).fromAscii("Oversampling On");
  ASSERT_EQ(controller->getParamValueByString(9, typed, v), kResultOk);
  EXPECT_EQ(v, 1.0);
}

TEST_F(BundleParameters, RootUnitWithoutProgramsAndNoMidiMapping)
{
  auto units = plugin->query<IUnitInfo>();
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo root;
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.parentUnitId, -1);
  EXPECT_EQ(root.programListId, -1);
  EXPECT_EQ(std::u16string(root.name), u"Root");
  EXPECT_EQ(units->getProgramListCount(), 0);

  // The interface is answered, but asking for a controller's parameter must be refused.
  auto midi = plugin->query<IMidiMapping>();
  ASSERT_TRUE(midi);
  ParamID id = 12345;
  EXPECT_EQ(midi->getMidiControllerAssignment(0, 0, 7, id), kResultFalse);
}

TEST_F(BundleParameters, TheViewReportsTheEditorSizeAndItsLimits)
{
  // createView returns a reference that the caller owns, so it is adopted without adding another.
  IPtr<IPlugView> view = IPtr<IPlugView>::adopt(controller->createView("editor"));
  ASSERT_TRUE(view);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right - size.left, 416);
  EXPECT_EQ(size.bottom - size.top, 778);
  EXPECT_EQ(view->canResize(), kResultFalse);
  // Too wide and too low at once. Each side is limited separately, without keeping the
  // proportions: the width to twice 416, the height to half of 778.
  ViewRect proposal{0, 0, 1000, 300};
  view->checkSizeConstraint(&proposal);
  EXPECT_EQ(proposal.right - proposal.left, 832);
  EXPECT_EQ(proposal.bottom - proposal.top, 389);
}

TEST(BundleSilence, ProcessesSilenceAndUnloadsCleanly)
{
  for (int32 sampleSize : {kSample64, kSample32})
  {
    rig::Options o;
    o.sampleSize = sampleSize;
    o.maxBlock = 256;
    rig::BundleRig r(o);
    ASSERT_TRUE(r.ok) << r.error;
    // Made anew for each sample size, so that it starts from initial states as the new rig does.
    // No parameter is changed, so both run on their defaults.
    reference::ReferenceTovrel ref;
    // State carries over from block to block, so 40 blocks, 10240 frames in all, would show a slow
    // build-up that a single block hides.
    for (int block = 0; block < 40; ++block)
    {
      audiocheck::Block b(256);
      ASSERT_EQ(r.run(b), kResultOk);
      audiocheck::Block expected(256);
      audiocheck::RunReference(ref, expected, o.sampleRate);
      for (int c = 0; c < 2; ++c)
      {
        // A small bound instead of zero, as the processing adds a tiny alternating offset of about
        // 1e-15. A NaN fails too, since no comparison with it is true.
        for (double y : b.out[c])
          ASSERT_LT(std::fabs(y), 1e-12);
        // The reference works in doubles, and 32-bit output has been rounded to float, so only the
        // 64-bit run can match it bit for bit.
        if (sampleSize == kSample64)
        {
          ASSERT_EQ(audiocheck::FirstDifference(b.out[c], expected.out[c]), -1)
              << audiocheck::Describe(b.out[c], expected.out[c]);
        }
      }
    }
    // Oversampling stays off at its default, so there is no latency and nothing to tell the host.
    EXPECT_EQ(r.latency(), 0u);
    EXPECT_TRUE(r.restarts().empty());
  }
}

} // namespace
