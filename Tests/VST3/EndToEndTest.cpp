// Loads the TestGain bundle, built from the layer like any module, through the harness and
// drives it as a host would.

#include "Fixture/TestGain.h"
#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"
#include "IUnitInfo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The build passes the bundle's location in as a macro.
const std::string bundlePath = TEST_GAIN_BUNDLE;

// Loads the module anew for each test and offers a host object and a way to make plug-ins.
// Plug-ins are locals of the test body, so they go before the host and module held here.
class EndToEnd : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = harness::Module::load(bundlePath, &error);
    ASSERT_TRUE(module) << error;
  }

  // Reports a failure with EXPECT because ASSERT cannot be used in a function that returns a
  // value. Callers must therefore check the result before using it.
  std::unique_ptr<harness::Plugin> makePlugin()
  {
    std::string error;
    auto plugin =
        harness::Plugin::create(module, TestGain::cid.toTUID(), host->unknownCast(), &error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
  }

  IPtr<harness::HostApplication> host =
      IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  std::shared_ptr<harness::Module> module;
};

TEST_F(EndToEnd, FactoryListsTheOneClass)
{
  const PFactoryInfo info = module->factoryInfo();
  EXPECT_STREQ(info.vendor, "Tovrel Tests");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  const auto classes = module->classes();
  ASSERT_EQ(classes.size(), 1u);
  const harness::ClassInfo& c = classes[0];
  EXPECT_EQ(c.cid, TestGain::cid);
  // The first word of the class id spelled out, so that a change to the fixture's id or its byte
  // order shows.
  EXPECT_EQ(c.cid.getLong1(), 0x54475631u);
  EXPECT_EQ(c.category, "Audio Module Class");
  EXPECT_EQ(c.name, "Test Gain");
  EXPECT_EQ(c.unicodeName, u"Test Gain");
  EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
  // The flags, like the texts around them, are those given to registerClass in the module.
  EXPECT_EQ(c.classFlags, static_cast<uint32>(kSimpleModeSupported));
  EXPECT_EQ(c.subCategories, "Fx");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.sdkVersion, "VST 3.7.6");
  ASSERT_TRUE(module->findClass("Audio Module Class"));
  // Processor and controller are one object here, so no separate controller class is registered.
  EXPECT_FALSE(module->findClass("Component Controller Class"));
}

TEST_F(EndToEnd, FactoryIsSharedWhileReferenced)
{
  auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  // The exported function returns the existing factory with one more reference, which the caller
  // owns and must release.
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, module->factory());
  // The harness holds one reference, this call added one.
  EXPECT_EQ(again->release(), 1u);
}

TEST_F(EndToEnd, UnknownClassOrInterfaceGivesNull)
{
  // A well-formed id that the module never registered.
  EXPECT_FALSE(module->create<IComponent>(FUID(1, 2, 3, 4).toTUID()));
  void* obj = reinterpret_cast<void*>(0x1);
  // The class exists this time, but its instance does not answer a host-side interface.
  EXPECT_EQ(module->factory()->createInstance(TestGain::cid.toTUID(), IHostApplication::iid, &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(EndToEnd, InstanceIsBuiltFromItsBundle)
{
  auto plugin = makePlugin();
  ASSERT_TRUE(plugin);
  EXPECT_TRUE(plugin->isSingleComponent());
  IEditController* controller = plugin->controller();
  ASSERT_EQ(controller->getParameterCount(), 1);
  ParameterInfo info;
  // Had the resource file not been found, the title would be the fallback "Gain" instead of
  // "Level".
  ASSERT_EQ(controller->getParameterInfo(0, info), kResultOk);
  // The title comes from the bundle's Contents/Resources, which the module found from its path.
  EXPECT_EQ(std::u16string(info.title), u"Level");
  EXPECT_EQ(std::u16string(info.units), u"x");
  String128 text;
  // Normalized 0.5 is a plain gain of 2.0 * 0.5 = 1, shown with two decimals.
  controller->getParamStringByValue(TestGain::kGainId, 0.5, text);
  EXPECT_EQ(std::u16string(text), u"1.00");

  IComponent* component = plugin->component();
  ASSERT_EQ(component->getBusCount(kAudio, kInput), 1);
  BusInfo bus;
  ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(std::u16string(bus.name), u"Output");
  EXPECT_EQ(bus.channelCount, 2);

  auto units = plugin->query<IUnitInfo>();
  ASSERT_TRUE(units);
  UnitInfo root;
  // The unit that TestGain::initialize adds itself.
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(std::u16string(root.name), u"Root");
}

// Runs two blocks at each sample size with a different gain and compares each output sample
// exactly with the expected product.
TEST_F(EndToEnd, ProcessesBlocksOfEitherSampleSize)
{
  for (int32 sampleSize : {kSample32, kSample64})
  {
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    plugin->activateAudioBuses(kInput, true);
    plugin->activateAudioBuses(kOutput, true);
    harness::Processor processor(*plugin);
    // 64 is the largest block the processor accepts from here on, which the call with 65 frames
    // tests below.
    ASSERT_EQ(processor.setup(sampleSize, 48000.0, 64), kResultOk);
    ASSERT_EQ(processor.channelCount(kInput, 0), 2);
    ASSERT_EQ(processor.start(), kResultOk);

    // The second value shows that a new change replaces the gain left by the block before.
    for (double gainNormalized : {0.25, 0.9})
    {
      for (int32 c = 0; c < 2; ++c)
        for (int32 i = 0; i < 64; ++i)
        {
          // A ramp from 1/64 to 1 on channel 0 and its negative on channel 1, so swapped channels
          // or shifted frames would show. At i = 31 the values are 0.5 and -0.5.
          const double x = (c == 0 ? 1.0 : -1.0) * (i + 1) / 64.0;
          if (sampleSize == kSample64)
            processor.channel64(kInput, 0, c)[i] = x;
          else
            processor.channel32(kInput, 0, c)[i] = static_cast<float>(x);
        }
      ASSERT_TRUE(processor.inputChanges().add(TestGain::kGainId, 0, gainNormalized));
      ASSERT_EQ(processor.process(64), kResultOk);
      // The changes are emptied after the block, so the next one does not apply them again.
      EXPECT_EQ(processor.inputChanges().getParameterCount(), 0);
      // The same mapping as in the plug-in: 0.25 gives 0.5 and 0.9 gives 1.8.
      const double gain = 2.0 * gainNormalized;
      for (int32 c = 0; c < 2; ++c)
        for (int32 i = 0; i < 64; ++i)
        {
          // Exact equality holds because the test repeats the plug-in's arithmetic: multiply in
          // double, then narrow to float for 32-bit samples. The input is read after processing,
          // so it must not share memory with the output.
          if (sampleSize == kSample64)
            ASSERT_EQ(processor.channel64(kOutput, 0, c)[i],
                      processor.channel64(kInput, 0, c)[i] * gain);
          else
            ASSERT_EQ(processor.channel32(kOutput, 0, c)[i],
                      static_cast<float>(processor.channel32(kInput, 0, c)[i] * gain));
        }
    }
    // An empty block is valid, while one frame above the maximum is refused.
    EXPECT_EQ(processor.process(0), kResultOk);
    EXPECT_EQ(processor.process(65), kInvalidArgument);
    // The 32-bit accessor gives null exactly when the processor was set up for 64-bit samples.
    EXPECT_EQ(sampleSize == kSample64, processor.channel32(kInput, 0, 0) == nullptr);
  }
}

// Changes the gain through audio processing, saves it and loads it into a second instance, then
// checks that a truncated state changes nothing.
TEST_F(EndToEnd, StateTravelsToAFreshInstance)
{
  auto first = makePlugin();
  ASSERT_TRUE(first);
  {
    harness::Processor processor(*first);
    ASSERT_EQ(processor.setup(kSample64, 44100.0, 16), kResultOk);
    ASSERT_EQ(processor.start(), kResultOk);
    // The change sits at frame 3, but TestGain only looks at the value, not the offset.
    processor.inputChanges().add(TestGain::kGainId, 3, 0.8);
    ASSERT_EQ(processor.process(16), kResultOk);
  }
  auto state = first->saveState();
  ASSERT_TRUE(state);
  // The state is a single double.
  EXPECT_EQ(state->bytes().size(), 8u);

  auto second = makePlugin();
  ASSERT_TRUE(second);
  ASSERT_EQ(second->loadState(*state), kResultOk);
  // Loading must reach the controller's parameter too, not only the value used for audio.
  EXPECT_EQ(second->controller()->getParamNormalized(TestGain::kGainId), 0.8);

  // Five of the eight bytes: the short read must be refused and 0.8 must stay.
  MemoryStream shortState(state->bytes().data(), 5);
  EXPECT_EQ(second->loadState(shortState), kResultFalse);
  EXPECT_EQ(second->controller()->getParamNormalized(TestGain::kGainId), 0.8);
}

// Does not use the EndToEnd fixture, whose module member would keep the library loaded to the end
// of the test.
TEST(EndToEndLoading, UnloadsCleanlyOnceEverythingIsReleased)
{
  // Kept outside the block, as the path is needed once the module object is gone.
  std::string soPath;
  {
    auto module = harness::Module::load(bundlePath);
    ASSERT_TRUE(module);
    soPath = module->libraryPath();
    auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
    auto plugin = harness::Plugin::create(module, TestGain::cid.toTUID(), host->unknownCast());
    ASSERT_TRUE(plugin);
    harness::Processor processor(*plugin);
    ASSERT_EQ(processor.setup(kSample32, 48000.0, 32), kResultOk);
    ASSERT_EQ(processor.start(), kResultOk);
    ASSERT_EQ(processor.process(32), kResultOk);
    module.reset(); // the plug-in still holds the module
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already resident. Such a
    // handle counts as a use of the library, so it must be closed or the last check would fail.
    void* stillLoaded = dlopen(soPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(stillLoaded, nullptr);
    if (stillLoaded)
      dlclose(stillLoaded);
  }
  // The processor, plug-in and host have gone with the block, so nothing may hold the library any
  // more.
  EXPECT_EQ(dlopen(soPath.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << soPath << " still loaded";
}

TEST(EndToEndLoading, ReportsWhyABundleCannotBeLoaded)
{
  std::string error;
  // A path inside the bundle that does not exist, so opening itself fails.
  EXPECT_FALSE(harness::Module::load(bundlePath + "/missing.vst3", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // A shared library that is no VST3 module.
  EXPECT_FALSE(harness::Module::load("libm.so.6", &error));
  EXPECT_NE(error.find("lacks ModuleEntry"), std::string::npos) << error;
}

} // namespace
