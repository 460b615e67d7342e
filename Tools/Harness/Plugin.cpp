/*
 * Builds a plug-in instance step by step and undoes exactly the steps that succeeded. create sets
 * a flag after each successful initialize, and setActive, setProcessing and setComponentHandler
 * keep flags of their own. The destructor reads those flags, so a half-built instance dropped by a
 * failing create is torn down by the same code as a complete one.
 */
#include "Harness/Plugin.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

namespace
{
std::unique_ptr<Plugin> failWith(std::string* error, const std::string& message)
{
  if (error)
    *error = message;
  return nullptr;
}
} // namespace

std::unique_ptr<Plugin> Plugin::create(std::shared_ptr<Module> module, const TUID cid,
                                       FUnknown* hostContext, std::string* error)
{
  if (!module)
    return failWith(error, "no module");
  std::unique_ptr<Plugin> plugin(new Plugin());
  plugin->module = module;
  plugin->comp = module->create<IComponent>(cid);
  if (!plugin->comp)
    return failWith(error, "the factory made no component of that class");
  if (plugin->comp->initialize(hostContext) != kResultOk)
    return failWith(error, "initialize failed");
  // Set after success alone, so the destructor does not terminate a component whose initialize
  // failed.
  plugin->componentInitialized = true;
  plugin->audio = queryAs<IAudioProcessor>(plugin->comp.get());
  if (!plugin->audio)
    return failWith(error, "the component is no audio processor");

  // When the component answers for the controller too, both pointers lead to one plug-in object;
  // controllerInitialized then stays false, so it is neither initialized nor terminated twice.
  plugin->edit = queryAs<IEditController>(plugin->comp.get());
  if (!plugin->edit)
  {
    TUID controllerId{};
    if (plugin->comp->getControllerClassId(controllerId) != kResultOk)
      return failWith(error, "the component has no edit controller");
    plugin->edit = module->create<IEditController>(controllerId);
    if (!plugin->edit)
      return failWith(error, "the factory made no edit controller");
    plugin->separateController = true;
    if (plugin->edit->initialize(hostContext) != kResultOk)
      return failWith(error, "initialize of the edit controller failed");
    plugin->controllerInitialized = true;
  }
  return plugin;
}

Plugin::~Plugin()
{
  if (processing)
    audio->setProcessing(false);
  if (active)
    comp->setActive(false);
  if (hasHandler && edit)
    edit->setComponentHandler(nullptr);
  if (controllerInitialized)
    edit->terminate();
  if (componentInitialized)
    comp->terminate();
  // The interface pointers go before the module, because releasing them runs code that lives in
  // the .so.
  edit.reset();
  audio.reset();
  comp.reset();
  module.reset();
}

tresult Plugin::setComponentHandler(IComponentHandler* handler)
{
  hasHandler = handler != nullptr;
  return edit->setComponentHandler(handler);
}

void Plugin::activateAudioBuses(BusDirection dir, bool state)
{
  const int32 count = comp->getBusCount(kAudio, dir);
  for (int32 i = 0; i < count; ++i)
    comp->activateBus(kAudio, dir, i, state);
}

tresult Plugin::setActive(bool state)
{
  const tresult result = comp->setActive(state);
  // A refused call leaves the flag as it was, so a component that failed to deactivate is asked
  // again by the destructor.
  if (result == kResultOk)
    active = state;
  return result;
}

tresult Plugin::setProcessing(bool state)
{
  const tresult result = audio->setProcessing(state);
  // A plug-in may not implement setProcessing; the host calls it in pairs all the same.
  processing = state;
  return result;
}

IPtr<MemoryStream> Plugin::saveState(tresult* result)
{
  auto stream = IPtr<MemoryStream>::adopt(new MemoryStream());
  const tresult answer = comp->getState(stream.get());
  if (result)
    *result = answer;
  if (answer != kResultOk)
    return {};
  // getState leaves the position at the end of what it wrote; a reader needs it back at the start.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return stream;
}

tresult Plugin::loadState(MemoryStream& state)
{
  state.seek(0, IBStream::kIBSeekSet, nullptr);
  const tresult result = comp->setState(&state);
  if (result == kResultOk && separateController)
  {
    // The component's read moved the position, so the controller needs a second rewind to see the
    // same bytes. A single component has already taken the state in setState.
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    edit->setComponentState(&state);
  }
  return result;
}

} // namespace harness
