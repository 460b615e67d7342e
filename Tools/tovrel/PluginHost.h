#pragma once

// A plug-in loaded as a host loads it: the bundle's module, the first audio-effect class of its
// factory, one instance initialised with our host context, and our component handler on its
// controller. Every subcommand that needs a plug-in starts here.

#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "HostHandler.h"
#include "IPtr.h"

#include <memory>
#include <string>

namespace tovrel
{

class PluginHost
{
public:
  // Throws ToolError naming the bundle and the reason when it does not load or has no effect.
  explicit PluginHost(const std::string& bundlePath);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  harness::Module& module() { return *loaded; }
  harness::Plugin& plugin() { return *instance; }
  const harness::ClassInfo& effectClass() const { return info; }
  HostHandler& handler() { return *componentHandler; }
  // The class name as the plug-in gives it (the Unicode one when its factory has it).
  std::string name() const;

private:
  std::shared_ptr<harness::Module> loaded;
  harness::ClassInfo info;
  Steinberg::IPtr<harness::HostApplication> context;
  Steinberg::IPtr<HostHandler> componentHandler;
  std::unique_ptr<harness::Plugin> instance;
};

} // namespace tovrel
