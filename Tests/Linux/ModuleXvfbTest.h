#pragma once

// The fixture of the tests that drive the built module on a private X server: loads the bundle,
// creates its one class with a host context and gives it a recording component handler.

#include "Harness/ComponentHandler.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "IPtr.h"
#include "XvfbTest.h"

#include <dlfcn.h>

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

} // namespace tovrel_test
