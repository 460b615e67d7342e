/*
 * Picks the bundle to play by joining the build's relative path to the folder of the running
 * executable, and turns to the home folder when nothing exists there.
 */
#include "DefaultPlugin.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// The build sets this to the bundle's path relative to the executable's folder.
#ifndef TOVREL_BUNDLE_FROM_TOOL
#define TOVREL_BUNDLE_FROM_TOOL ""
#endif

namespace tovrel
{

namespace
{

bool exists(const std::string& path)
{
  struct stat status
  {
  };
  return stat(path.c_str(), &status) == 0;
}

std::string executableFolder()
{
  char path[4096];
  // readlink writes no terminating zero, so the text is built from the returned length. A result
  // of 0 or less gives an empty folder.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
    return "";
  std::string text(path, static_cast<size_t>(length));
  return text.substr(0, text.find_last_of('/'));
}

} // namespace

std::string defaultPluginPath()
{
  const std::string relative = TOVREL_BUNDLE_FROM_TOOL;
  if (!relative.empty())
  {
    const std::string folder = executableFolder();
    const auto bundle = std::filesystem::path(folder + "/" + relative).lexically_normal();
    // With no folder, the joined path would start at the root directory, so the folder is checked
    // before the bundle is looked for.
    if (!folder.empty() && exists(bundle.string()))
      return bundle.string();
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.vst3/Tovrel.vst3";
}

} // namespace tovrel
