#pragma once

// A loaded VST3 module, as a host holds it: the .so opened, its entry called, its factory
// taken. Destroying the Module releases the factory, calls ModuleExit and unloads the .so;
// every Plugin keeps its Module alive, so the module outlives its instances.

#include "FUID.h"
#include "IPluginFactory.h"
#include "IPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace harness
{

struct ClassInfo
{
  Steinberg::FUID cid;
  Steinberg::int32 cardinality = 0;
  std::string category;
  std::string name;
  Steinberg::uint32 classFlags = 0; // the fields below only from an IPluginFactory2
  std::string subCategories;
  std::string vendor;
  std::string version;
  std::string sdkVersion;
  std::u16string unicodeName; // from IPluginFactory3, else empty
};

class Module
{
public:
  // main thread: path is a NAME.vst3 bundle folder or the .so itself. Null on failure, with
  // the reason in *error when given; a .so that lacks some of its segments is not loaded.
  static std::shared_ptr<Module> load(const std::string& path, std::string* error = nullptr);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // main thread
  const std::string& libraryPath() const { return soPath; }
  Steinberg::IPluginFactory* factory() const { return pluginFactory.get(); }
  Steinberg::PFactoryInfo factoryInfo() const;
  std::vector<ClassInfo> classes() const;
  // main thread: the first class of that category, or null.
  std::unique_ptr<ClassInfo> findClass(const std::string& category) const;
  // main thread: the factory's createInstance as an interface pointer, empty on failure.
  template <class I>
  Steinberg::IPtr<I> create(const Steinberg::TUID cid) const
  {
    void* obj = nullptr;
    if (!pluginFactory || pluginFactory->createInstance(cid, I::iid, &obj) != Steinberg::kResultOk)
      return {};
    return Steinberg::IPtr<I>::adopt(static_cast<I*>(obj));
  }
  // main thread: a symbol of the .so (for tests that call the exports themselves).
  void* symbol(const char* name) const;

private:
  Module() = default;

  void* handle = nullptr;
  std::string soPath;
  bool entered = false;
  Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
};

} // namespace harness
