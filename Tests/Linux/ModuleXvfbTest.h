#pragma once

// The fixture of the tests that drive the built module on a private X server: loads the bundle,
// creates its one class with a host context and gives it a recording component handler.

#include "Harness/ComponentHandler.h"
#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/PlugFrame.h"
#include "Harness/Plugin.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPtr.h"
#include "XvfbTest.h"

#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tovrel_test
{

class ModuleXvfbTest : public XvfbTest
{
protected:
  static void SetUpTestSuite()
  {
    XvfbTest::SetUpTestSuite();
    // Kept loaded for good, as in a host that draws with cairo itself. Otherwise cairo leaves with
    // the module, and its pools of freed objects, reachable as long as it is loaded, would count
    // as leaks of ours.
    dlopen("libcairo.so.2", RTLD_NOW | RTLD_NODELETE);
  }

  // main thread: the module loaded and the plug-in created with hostContext; fails the test
  // when any of it does not work.
  void CreatePlugin(Steinberg::FUnknown* hostContext)
  {
    std::string error;
    module = harness::Module::load(TOVREL_BUNDLE, &error);
    ASSERT_TRUE(module) << error;
    const auto info = module->findClass("Audio Module Class");
    ASSERT_TRUE(info);
    plugin = harness::Plugin::create(module, info->cid.toTUID(), hostContext, &error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_EQ(plugin->setComponentHandler(handler.get()), Steinberg::kResultOk);
  }

  // main thread: the plug-in released, then the module.
  void ReleasePlugin()
  {
    plugin.reset();
    module.reset();
  }

  // With context menus (IComponentHandler3), as the hosts have.
  Steinberg::IPtr<harness::ComponentHandler> handler =
      Steinberg::IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(true));
  std::shared_ptr<harness::Module> module;
  std::unique_ptr<harness::Plugin> plugin;
};

// The plug-in created with a host context that offers no run loop, and a frame for its views
// that offers one, on the steady clock.
class FramedModuleTest : public ModuleXvfbTest
{
protected:
  void SetUp() override
  {
    ModuleXvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    CreatePlugin(host->unknownCast());
  }
  void TearDown() override { ReleasePlugin(); }

  // main thread: serves the run loop and the parent's connection until done() holds (20 s at
  // most); returns done().
  bool Pump(harness::X11ParentWindow& parent, const std::function<bool()>& done)
  {
    return loop->runUntil(
        [&]
        {
          parent.Pump();
          return done();
        },
        std::chrono::seconds(20));
  }

  Steinberg::IPtr<harness::HostApplication> host =
      Steinberg::IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  Steinberg::IPtr<harness::RunLoop> loop =
      Steinberg::IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  Steinberg::IPtr<harness::PlugFrame> frame =
      Steinberg::IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
};

} // namespace tovrel_test
