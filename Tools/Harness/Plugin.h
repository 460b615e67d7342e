#pragma once

// One plug-in instance, driven as a host drives it: created from a Module's factory,
// initialized with a host context, torn down in order (processing off, inactive, handler
// detached, terminated, released) when the Plugin goes.

#include "Harness/Module.h"
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IPtr.h"
#include "MemoryStream.h"

#include <memory>
#include <string>

namespace harness
{

class Plugin
{
public:
  // main thread: creates class cid, initializes it with hostContext (may be null) and finds its
  // audio processor and edit controller (the component itself, or the separate class it names).
  // Null on failure, with the reason in *error when given.
  static std::unique_ptr<Plugin> create(std::shared_ptr<Module> module, const Steinberg::TUID cid,
                                        Steinberg::FUnknown* hostContext,
                                        std::string* error = nullptr);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  Steinberg::Vst::IComponent* component() const { return comp.get(); }
  Steinberg::Vst::IAudioProcessor* processor() const { return audio.get(); }
  Steinberg::Vst::IEditController* controller() const { return edit.get(); }
  bool isSingleComponent() const { return !separateController; }

  // main thread: the component asked for interface I.
  template <class I>
  Steinberg::IPtr<I> query() const
  {
    return Steinberg::queryAs<I>(comp.get());
  }

  // main thread: the controller's handler; null detaches it.
  Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler);
  // main thread: every audio bus of that direction on or off.
  void activateAudioBuses(Steinberg::Vst::BusDirection dir, bool state);
  // main thread: setActive, remembered for the teardown.
  Steinberg::tresult setActive(bool state);
  bool isActive() const { return active; }
  // main thread: setProcessing, remembered for the teardown.
  Steinberg::tresult setProcessing(bool state);
  bool isProcessing() const { return processing; }

  // main thread: the component's state in a new stream positioned at 0, or empty on failure.
  Steinberg::IPtr<Steinberg::MemoryStream> saveState(Steinberg::tresult* result = nullptr);
  // main thread: loads state from its beginning into the component, then hands it to a
  // separate controller as the component's state.
  Steinberg::tresult loadState(Steinberg::MemoryStream& state);

private:
  Plugin() = default;

  std::shared_ptr<Module> module;
  Steinberg::IPtr<Steinberg::Vst::IComponent> comp;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> audio;
  Steinberg::IPtr<Steinberg::Vst::IEditController> edit;
  bool separateController = false;
  bool componentInitialized = false;
  bool controllerInitialized = false;
  bool hasHandler = false;
  bool active = false;
  bool processing = false;
};

} // namespace harness
