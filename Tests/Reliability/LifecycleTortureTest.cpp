// A host that keeps changing its mind, through the harness on the built bundle: the module loaded
// and unloaded again and again, instances made and dropped on several threads at once, one
// instance initialised, terminated and initialised again, activated and deactivated with
// processing in between, and the state saved and loaded between every step. Every reference
// the plug-in takes on a host object is given back, every timer it registers is unregistered;
// the leak checkers (LeakSanitizer in the sanitized build, valgrind in the plain one) watch the
// memory.

#include "Harness/ComponentHandler.h"
#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"
#include "Harness/RunLoop.h"
#include "IComponent.h"
#include "IRunLoop.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

const std::string kBundle = TOVREL_BUNDLE;

// The module's graphics bring cairo and with it libpixman, whose constructor fills a table that
// it never frees: unloaded with the module, the table would be lost on every cycle. Hosts keep
// such libraries loaded; so does this test, loading pixman once and never unloading it, so that
// the leak checkers see the module's own memory.
[[maybe_unused]] const bool kPixmanStaysLoaded =
    dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE) != nullptr;

// What the plug-in sees of the host: its application name and its run loop, through one context.
class HostContext : public FObject
{
public:
  HostContext()
      : app(IPtr<harness::HostApplication>::adopt(new harness::HostApplication(u"Torture Host"))),
        loop(IPtr<harness::RunLoop>::adopt(new harness::RunLoop()))
  {
  }
  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (obj && iid && iidEqual(iid, Linux::IRunLoop::iid))
      return loop->queryInterface(iid, obj);
    if (obj && iid && !iidEqual(iid, FUnknown::iid) && app->queryInterface(iid, obj) == kResultOk)
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  // The references that the test itself holds on each object.
  bool onlyOurs() const
  {
    return getRefCount() == 1 && app->getRefCount() == 1 && loop->getRefCount() == 1 &&
           loop->timerCount() == 0 && loop->eventHandlerCount() == 0;
  }
  std::string describe() const
  {
    return "context " + std::to_string(getRefCount()) + ", application " +
           std::to_string(app->getRefCount()) + ", run loop " +
           std::to_string(loop->getRefCount()) + ", timers " + std::to_string(loop->timerCount());
  }

  IPtr<harness::HostApplication> app;
  IPtr<harness::RunLoop> loop;
};

bool moduleMapped(const std::string& library)
{
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle)
    return false;
  dlclose(handle);
  return true;
}

// Saves the state, loads it back and saves again: both saves must be the same 96 bytes.
void roundTripState(harness::Plugin& plugin)
{
  tresult saved = kResultFalse;
  IPtr<MemoryStream> first = plugin.saveState(&saved);
  ASSERT_EQ(saved, kResultOk);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->bytes().size(), 96u);
  ASSERT_EQ(plugin.loadState(*first), kResultOk);
  IPtr<MemoryStream> second = plugin.saveState(&saved);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->bytes(), second->bytes());
}

// Some blocks of a quiet sine through whatever buses the processor has.
void processSome(harness::Processor& proc, int blocks, int frames)
{
  for (int b = 0; b < blocks; ++b)
  {
    for (int32 bus = 0; bus < proc.busCount(kInput); ++bus)
      for (int32 c = 0; c < proc.channelCount(kInput, bus); ++c)
        for (int i = 0; i < frames; ++i)
        {
          const double x = 0.25 * std::sin(0.05 * (b * frames + i));
          if (Sample64* p = proc.channel64(kInput, bus, c))
            p[i] = x;
          if (Sample32* p = proc.channel32(kInput, bus, c))
            p[i] = static_cast<float>(x);
        }
    proc.inputChanges().add(9, 0, b % 2); // oversampling on and off: the latency changes
    ASSERT_EQ(proc.process(frames), kResultOk);
    for (int32 c = 0; c < proc.channelCount(kOutput, 0); ++c)
      for (int i = 0; i < frames; ++i)
      {
        const Sample64* p64 = proc.channel64(kOutput, 0, c);
        const Sample32* p32 = proc.channel32(kOutput, 0, c);
        ASSERT_TRUE(std::isfinite(p64 ? p64[i] : p32[i]));
      }
  }
}

FUID tovrelClass(const harness::Module& module)
{
  std::unique_ptr<harness::ClassInfo> cls = module.findClass(kVstAudioEffectClass);
  return cls ? cls->cid : FUID();
}

TEST(Lifecycle, ModuleLoadedAndUnloadedAHundredTimes)
{
  auto context = IPtr<HostContext>::adopt(new HostContext());
  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  std::string library;
  int cycles = 0;
  for (int cycle = 0; cycle < 100; ++cycle)
  {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    std::string error;
    std::shared_ptr<harness::Module> module = harness::Module::load(kBundle, &error);
    ASSERT_TRUE(module) << error;
    library = module->libraryPath();
    auto factory3 = queryAs<IPluginFactory3>(module->factory());
    ASSERT_TRUE(factory3);
    ASSERT_EQ(factory3->setHostContext(context->unknownCast()), kResultOk);
    factory3.reset();
    const FUID cid = tovrelClass(*module);
    ASSERT_TRUE(cid.isValid());
    {
      std::unique_ptr<harness::Plugin> plugin =
          harness::Plugin::create(module, cid.toTUID(), context->unknownCast(), &error);
      ASSERT_TRUE(plugin) << error;
      ASSERT_EQ(plugin->setComponentHandler(handler.get()), kResultOk);
      plugin->activateAudioBuses(kInput, true);
      plugin->activateAudioBuses(kOutput, true);
      harness::Processor proc(*plugin);
      ASSERT_EQ(proc.setup(cycle % 2 ? kSample32 : kSample64, 48000, 128), kResultOk);
      ASSERT_EQ(proc.start(), kResultOk);
      processSome(proc, 4, 128);
      context->loop->runOnce(0); // a pending latency restart goes out from the run loop
      roundTripState(*plugin);
      proc.stop();
    }
    // The factory is shared and holds the context until it goes: only the module holds it now.
    IPluginFactory* factory = module->factory();
    factory->addRef();
    EXPECT_EQ(factory->release(), 1u) << "the module's reference is the factory's last";
    module.reset();
    EXPECT_FALSE(moduleMapped(library)) << "the library is gone from the process";
    EXPECT_TRUE(context->onlyOurs()) << context->describe();
    EXPECT_EQ(handler->getRefCount(), 1u);
    ++cycles;
  }
  EXPECT_EQ(cycles, 100);
  RecordProperty("moduleCycles", cycles);
}

TEST(Lifecycle, InstancesMadeAndDroppedOnSeveralThreads)
{
  std::string error;
  std::shared_ptr<harness::Module> module = harness::Module::load(kBundle, &error);
  ASSERT_TRUE(module) << error;
  const FUID cid = tovrelClass(*module);
  ASSERT_TRUE(cid.isValid());

  constexpr int kThreads = 4;
  constexpr int kInstancesPerThread = 25;
  std::atomic<int> made{0}, failed{0};
  std::vector<IPtr<harness::HostApplication>> hosts;
  for (int t = 0; t < kThreads; ++t)
    hosts.push_back(IPtr<harness::HostApplication>::adopt(new harness::HostApplication()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
  {
    threads.emplace_back(
        [&, t]
        {
          for (int n = 0; n < kInstancesPerThread; ++n)
          {
            std::unique_ptr<harness::Plugin> plugin = harness::Plugin::create(
                module, cid.toTUID(), hosts[static_cast<size_t>(t)]->unknownCast());
            if (!plugin)
            {
              failed.fetch_add(1);
              continue;
            }
            // Some instances are dropped at once, others after a little work.
            if (n % 3 != 0)
            {
              plugin->activateAudioBuses(kInput, true);
              plugin->activateAudioBuses(kOutput, true);
              harness::Processor proc(*plugin);
              bool ok = proc.setup(kSample64, 44100, 64) == kResultOk &&
                        proc.start() == kResultOk && proc.process(64) == kResultOk;
              IPtr<MemoryStream> state = plugin->saveState();
              ok = ok && state && plugin->loadState(*state) == kResultOk;
              if (!ok)
                failed.fetch_add(1);
            }
            made.fetch_add(1);
          }
        });
  }
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(made.load(), kThreads * kInstancesPerThread);
  EXPECT_EQ(failed.load(), 0);
  for (const auto& host : hosts)
    EXPECT_EQ(host->getRefCount(), 1u) << "every instance let go of its host";
  IPluginFactory* factory = module->factory();
  factory->addRef();
  EXPECT_EQ(factory->release(), 1u);
}

TEST(Lifecycle, InitialiseTerminateInitialiseWithStateBetweenEveryStep)
{
  std::string error;
  std::shared_ptr<harness::Module> module = harness::Module::load(kBundle, &error);
  ASSERT_TRUE(module) << error;
  auto context = IPtr<HostContext>::adopt(new HostContext());
  std::unique_ptr<harness::Plugin> plugin = harness::Plugin::create(
      module, tovrelClass(*module).toTUID(), context->unknownCast(), &error);
  ASSERT_TRUE(plugin) << error;
  IComponent* comp = plugin->component();
  IEditController* edit = plugin->controller();
  const int32 parameters = edit->getParameterCount();
  EXPECT_EQ(parameters, 11);

  SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
  int steps = 0;
  for (int round = 0; round < 5; ++round)
  {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // A fresh initialise: the initial buses and the parameters, once each.
    EXPECT_EQ(comp->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(comp->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(edit->getParameterCount(), parameters);
    roundTripState(*plugin);

    // Bus layout, set-up, activation and processing, on and off, with the state between.
    const bool monoRound = round % 2 == 1;
    SpeakerArrangement in[] = {monoRound ? mono : stereo}, out[] = {monoRound ? mono : stereo};
    ASSERT_EQ(plugin->processor()->setBusArrangements(in, 1, out, 1), kResultOk);
    roundTripState(*plugin);
    plugin->activateAudioBuses(kInput, true);
    plugin->activateAudioBuses(kOutput, true);
    {
      harness::Processor proc(*plugin);
      ASSERT_EQ(proc.setup(round % 2 ? kSample32 : kSample64, 96000, 100), kResultOk);
      roundTripState(*plugin);
      for (int activation = 0; activation < 3; ++activation)
      {
        ASSERT_EQ(plugin->setActive(true), kResultOk);
        roundTripState(*plugin);
        plugin->setProcessing(true);
        roundTripState(*plugin);
        processSome(proc, 3, 100);
        roundTripState(*plugin);
        context->loop->runOnce(0);
        plugin->setProcessing(false);
        roundTripState(*plugin);
        ASSERT_EQ(plugin->setActive(false), kResultOk);
        roundTripState(*plugin);
        steps += 6;
      }
    }

    // Terminate and initialise the same object again.
    ASSERT_EQ(comp->terminate(), kResultOk);
    EXPECT_EQ(comp->getBusCount(kAudio, kInput), 0) << "terminate drops the buses";
    EXPECT_EQ(context->getRefCount(), 1u) << "terminate lets go of the host context";
    ASSERT_EQ(comp->initialize(context->unknownCast()), kResultOk);
    steps += 2;
  }
  plugin.reset();
  module.reset();
  EXPECT_TRUE(context->onlyOurs()) << context->describe();
  RecordProperty("steps", steps);
}

} // namespace
