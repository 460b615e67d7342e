#pragma once

// The exports of a VST3 module on Linux and the hooks behind them. A module links the
// vst3_module objects (ModuleEntry, ModuleExit) and defines GetPluginFactory, InitModule and
// DeinitModule itself.

#include "IPluginFactory.h"

#include <string>

#define VST3_EXPORT __attribute__((visibility("default")))

extern "C"
{
  // main thread: the module's class factory with one reference for the caller.
  VST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
  // main thread: called by the host once after loading, before GetPluginFactory. A null handle
  // is ignored and answered true; the first reference keeps the handle and the module's path
  // and answers with InitModule's result; later ones only count.
  VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
  // main thread: called before unloading. The last reference calls DeinitModule and forgets
  // handle and path; an exit without a matching entry answers false.
  VST3_EXPORT bool ModuleExit();
}

// main thread: the module's start and end hooks, defined by the plug-in.
bool InitModule();
bool DeinitModule();

namespace Steinberg
{

// main thread: the handle given to the first ModuleEntry, null outside entry and exit.
void* getModuleHandle();
// main thread: the module's .so file, absolute; empty outside entry and exit.
std::string getModulePath();
// main thread: the bundle's Contents/Resources folder, found from the .so's place in
// NAME.vst3/Contents/x86_64-linux/; empty when the module does not sit in a bundle.
std::string getModuleResourcesPath();

} // namespace Steinberg
