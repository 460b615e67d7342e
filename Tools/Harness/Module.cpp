/*
 * Loads a plug-in library, runs its entry function and holds its factory for as long as the Module
 * lives. load goes from path to file check, dlopen, entry points and factory, and returns null
 * with a message at the first step that fails. The destructor undoes whatever steps were reached,
 * in reverse. The class queries read from the factory anew on each call.
 */
#include "Harness/Module.h"

#include "Harness/ElfCheck.h"
#include "UString.h"

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

using namespace Steinberg;

namespace harness
{

namespace
{

using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();

bool isDirectory(const std::string& path)
{
  // The word struct is needed because stat is also the name of the function called below. That
  // function follows symbolic links, so a linked bundle counts as a directory.
  struct stat info
  {
  };
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// NAME.vst3 -> NAME.vst3/Contents/x86_64-linux/NAME.so; any other path is taken as the .so.
std::string libraryOf(std::string path)
{
  // Trailing slashes would hide the suffix and leave the file name empty. "/a/Gain.vst3/" becomes
  // "/a/Gain.vst3" and then "/a/Gain.vst3/Contents/x86_64-linux/Gain.so".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const std::string suffix = ".vst3";
  if (!isDirectory(path) || path.size() <= suffix.size() ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return path;
  const auto slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string name = file.substr(0, file.size() - suffix.size());
  return path + "/Contents/x86_64-linux/" + name + ".so";
}

bool fail(std::string* error, const std::string& message)
{
  if (error)
    *error = message;
  return false;
}

} // namespace

std::shared_ptr<Module> Module::load(const std::string& path, std::string* error)
{
  // Owned from the start, so that every early return below runs the destructor on what has been
  // set up so far.
  std::shared_ptr<Module> module(new Module());
  module->soPath = libraryOf(path);
  if (const std::string problem = checkElfSegments(module->soPath); !problem.empty())
  {
    fail(error, module->soPath + " is damaged: " + problem);
    return nullptr;
  }
  // RTLD_NOW makes an unresolved symbol fail here instead of at a first call later, and RTLD_LOCAL
  // keeps the library's symbols from being used to resolve those of libraries loaded afterwards.
  module->handle = dlopen(module->soPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->handle)
  {
    const char* reason = dlerror();
    fail(error, "cannot open " + module->soPath + ": " + (reason ? reason : "unknown"));
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryProc>(module->symbol("ModuleEntry"));
  auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
  // ModuleExit is looked up before the entry runs, so that a module that could not be left again
  // is not entered.
  if (!entry || !getFactory || !module->symbol("ModuleExit"))
  {
    fail(error, module->soPath + " lacks ModuleEntry, ModuleExit or GetPluginFactory");
    return nullptr;
  }
  // The entry counts a reference even when it fails, so the destructor's exit balances it.
  module->entered = true;
  if (!entry(module->handle))
  {
    fail(error, "ModuleEntry failed");
    return nullptr;
  }
  // adopt takes over the reference that GetPluginFactory hands to its caller.
  module->pluginFactory = IPtr<IPluginFactory>::adopt(getFactory());
  if (!module->pluginFactory)
  {
    fail(error, "GetPluginFactory returned null");
    return nullptr;
  }
  return module;
}

Module::~Module()
{
  // The factory's code lies in the library, so it must be released before ModuleExit runs and
  // before dlclose unmaps it. The tests on entered and handle cover a load that stopped halfway.
  pluginFactory.reset();
  if (entered)
    if (auto exit = reinterpret_cast<ExitProc>(symbol("ModuleExit")))
      exit();
  if (handle)
    dlclose(handle);
}

void* Module::symbol(const char* name) const
{
  return handle ? dlsym(handle, name) : nullptr;
}

PFactoryInfo Module::factoryInfo() const
{
  PFactoryInfo info;
  if (pluginFactory)
    pluginFactory->getFactoryInfo(&info);
  return info;
}

std::vector<ClassInfo> Module::classes() const
{
  std::vector<ClassInfo> result;
  if (!pluginFactory)
    return result;
  // Either pointer is null when the factory lacks that newer interface; the loop then does with
  // the older calls.
  auto factory2 = queryAs<IPluginFactory2>(pluginFactory.get());
  auto factory3 = queryAs<IPluginFactory3>(pluginFactory.get());
  const int32 count = pluginFactory->countClasses();
  for (int32 i = 0; i < count; ++i)
  {
    ClassInfo entry;
    PClassInfo2 info2;
    PClassInfo info;
    if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
    {
      entry.cid = FUID::fromTUID(info2.cid);
      entry.cardinality = info2.cardinality;
      // strnlen stops at the array's size, so a text that fills its field without a terminator is
      // not read past the end.
      entry.category.assign(info2.category, strnlen(info2.category, sizeof(info2.category)));
      entry.name.assign(info2.name, strnlen(info2.name, sizeof(info2.name)));
      entry.classFlags = info2.classFlags;
      entry.subCategories.assign(info2.subCategories,
                                 strnlen(info2.subCategories, sizeof(info2.subCategories)));
      entry.vendor.assign(info2.vendor, strnlen(info2.vendor, sizeof(info2.vendor)));
      entry.version.assign(info2.version, strnlen(info2.version, sizeof(info2.version)));
      entry.sdkVersion.assign(info2.sdkVersion,
                              strnlen(info2.sdkVersion, sizeof(info2.sdkVersion)));
    }
    else if (pluginFactory->getClassInfo(i, &info) == kResultOk)
    {
      entry.cid = FUID::fromTUID(info.cid);
      entry.cardinality = info.cardinality;
      entry.category.assign(info.category, strnlen(info.category, sizeof(info.category)));
      entry.name.assign(info.name, strnlen(info.name, sizeof(info.name)));
    }
    else
    {
      // A class that neither call describes is left out, so a position in the result may differ
      // from the factory's index.
      continue;
    }
    PClassInfoW infoW;
    // Without the third factory interface unicodeName stays empty, and the entry is kept all the
    // same.
    if (factory3 && factory3->getClassInfoUnicode(i, &infoW) == kResultOk)
      entry.unicodeName.assign(infoW.name, UString(infoW.name, PClassInfoW::kNameSize).getLength());
    result.push_back(std::move(entry));
  }
  return result;
}

std::unique_ptr<ClassInfo> Module::findClass(const std::string& category) const
{
  // The first match in factory order wins. classes() returns a temporary list that lives until the
  // loop ends, so the match can be moved out of it.
  for (auto& info : classes())
    if (info.category == category)
      return std::make_unique<ClassInfo>(std::move(info));
  return nullptr;
}

} // namespace harness
