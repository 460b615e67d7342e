/*
 * Brings up a plug-in in the order its steps depend on: the bundle's module, its audio-effect
 * class, the host context, then an instance with a handler attached. The constructor throws at the
 * first step that fails, so a finished object has all of them and its accessors can dereference
 * without a check. Teardown starts from the instance.
 */
#include "PluginHost.h"

#include "IComponent.h"
#include "ToolError.h"
#include "Utf16.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tovrel
{

PluginHost::PluginHost(const std::string& bundlePath)
{
  struct stat status
  {
  };
  // Checked before the loader runs, so that a missing path is reported with the system's own
  // reason from errno.
  if (stat(bundlePath.c_str(), &status) != 0)
    throw ToolError("cannot load plug-in " + bundlePath + ": " + std::strerror(errno));
  std::string reason;
  loaded = harness::Module::load(bundlePath, &reason);
  if (!loaded)
    throw ToolError("cannot load plug-in " + bundlePath + ": " + reason);
  auto found = loaded->findClass(Steinberg::Vst::kVstAudioEffectClass);
  if (!found)
    throw ToolError("plug-in " + bundlePath + " offers no audio effect class");
  info = *found;

  context =
      Steinberg::IPtr<harness::HostApplication>::adopt(new harness::HostApplication(u"tovrel"));
  instance = harness::Plugin::create(loaded, info.cid.toTUID(),
                                     static_cast<Steinberg::Vst::IHostApplication*>(context.get()),
                                     &reason);
  if (!instance)
    throw ToolError("cannot create " + info.name + " from " + bundlePath + ": " + reason);
  componentHandler = Steinberg::IPtr<HostHandler>::adopt(new HostHandler());
  instance->setComponentHandler(componentHandler.get());
}

PluginHost::~PluginHost()
{
  // The instance goes first: it detaches the handler and terminates before the module unloads.
  instance.reset();
}

std::string PluginHost::name() const
{
  if (!info.unicodeName.empty())
    return toUtf8(info.unicodeName.c_str(), info.unicodeName.size());
  return info.name;
}

} // namespace tovrel
