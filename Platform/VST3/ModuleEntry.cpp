/*
 * Counts the entries and exits of the loaded module, running the plug-in's InitModule on the first
 * entry and DeinitModule on the last exit. In between it keeps the host's handle and the path of
 * the .so, which the Steinberg functions hand out. Count, handle and path are read and changed
 * only under entryMutex.
 */
#include "ModuleEntry.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{

std::mutex entryMutex;
int references = 0;
void* moduleHandle = nullptr;
std::string modulePath;

// The file that holds this code: the module itself, whatever name the host loaded it by.
std::string findModulePath()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&findModulePath), &info) == 0 || !info.dli_fname)
    return {};
  char resolved[PATH_MAX];
  // realpath makes the name absolute and follows links; when it fails, the loader's own name is
  // used.
  if (realpath(info.dli_fname, resolved))
    return resolved;
  return info.dli_fname;
}

std::string parentOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

extern "C" bool ModuleEntry(void* sharedLibraryHandle)
{
  if (!sharedLibraryHandle)
    return true;
  std::lock_guard lock(entryMutex);
  if (++references > 1)
    return true;
  moduleHandle = sharedLibraryHandle;
  modulePath = findModulePath();
  return InitModule();
}

extern "C" bool ModuleExit()
{
  std::lock_guard lock(entryMutex);
  // Checked before the decrement, so the count cannot fall below zero.
  if (references == 0)
    return false;
  if (--references > 0)
    return true;
  DeinitModule();
  moduleHandle = nullptr;
  modulePath.clear();
  return true;
}

namespace Steinberg
{

void* getModuleHandle()
{
  std::lock_guard lock(entryMutex);
  return moduleHandle;
}

std::string getModulePath()
{
  std::lock_guard lock(entryMutex);
  return modulePath;
}

// /p/A.vst3/Contents/x86_64-linux/A.so gives /p/A.vst3/Contents/Resources. Only the names are
// compared; the folder is not looked for on disk.
std::string getModuleResourcesPath()
{
  const std::string architecture = parentOf(getModulePath());
  const std::string contents = parentOf(architecture);
  if (nameOf(architecture) != "x86_64-linux" || nameOf(contents) != "Contents")
    return {};
  return contents + "/Resources";
}

} // namespace Steinberg
