/*
 * Resolves a resource name to an existing file by building candidate paths and testing each with
 * stat. LocateResource returns at the first hit, and asks GetUserMusicFolder for the shared folder
 * only if the earlier place failed. That function combines the home folder with the desktop's
 * user-dirs.dirs setting, read afresh on each call.
 */
#include "LocateResource.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iplug
{
namespace igraphics
{

namespace
{

// stat follows symbolic links, so a link to a regular file passes while a folder does not.
bool IsRegularFile(const std::string& path)
{
  struct stat st
  {
  };
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string HomeFolder()
{
  const char* home = std::getenv("HOME");
  if (home && *home)
    return home;
  // getpwuid returns static storage that a later call may overwrite; returning a string copies the
  // path out.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
    return pw->pw_dir;
  return {};
}

// Position of the dot that starts the last path component's extension, or npos.
size_t ExtensionDot(const std::string& name)
{
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "kit.v2/kick" has no extension,
  // "kit.v2/kick.wav" has "wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string::npos;
  return dot;
}

std::string Extension(const std::string& name)
{
  const size_t dot = ExtensionDot(name);
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string WithoutExtension(const std::string& name)
{
  // Without an extension the count is npos, and substr then returns the whole name.
  return name.substr(0, ExtensionDot(name));
}

// The value of XDG_MUSIC_DIR in a user-dirs.dirs file: a line XDG_MUSIC_DIR="..." whose
// value is an absolute path or starts with $HOME. Empty when the file does not set it.
std::string MusicDirFromUserDirs(const std::string& file, const std::string& home)
{
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line))
  {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
      continue;
    static const std::string key = "XDG_MUSIC_DIR=";
    if (line.compare(start, key.size(), key) != 0)
      continue;
    std::string value = line.substr(start + key.size());
    // Trailing blanks and a carriage return must go first, or the closing quote would not be the
    // last character below.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With home "/home/me", "$HOME/Tunes" becomes "/home/me/Tunes"; 5 is the length of "$HOME".
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    // A relative or empty value is skipped, leaving an earlier usable setting in force.
    if (!value.empty() && value.front() == '/')
      found = value; // the last setting in the file counts, as in the shell
  }
  return found;
}

} // namespace

bool GetUserMusicFolder(WDL_String& path)
{
  const std::string home = HomeFolder();
  if (home.empty())
    return false;
  std::string configHome;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    configHome = xdg;
  else
    configHome = home + "/.config";
  std::string music = MusicDirFromUserDirs(configHome + "/user-dirs.dirs", home);
  if (music.empty())
    music = home + "/Music";
  // LocateResource adds its own slash. The size test keeps a bare "/" from becoming empty.
  while (music.size() > 1 && music.back() == '/')
    music.pop_back();
  path.Set(music.c_str());
  return true;
}

EResourceLocation LocateResource(const char* name, const char* type, WDL_String& result,
                                 const char* resourcesPath, const char* sharedResourcesSubPath)
{
  if (!name || !*name)
    return EResourceLocation::kNotFound;

  const std::string fileName(name);
  const std::string requestedType(type ? type : "");
  // Extension leaves out the dot, so type must too: "knob.PNG" matches "png" but not ".png".
  const bool isCorrectType = strcasecmp(Extension(fileName).c_str(), requestedType.c_str()) == 0;
  // The ending is spelled as in type, so "knob.PNG" with type "png" is looked up as "knob.png".
  const std::string leafName = WithoutExtension(fileName) + "." + requestedType;

  // Only a hit writes result; after kNotFound it keeps its previous content.
  auto found = [&](const std::string& path)
  {
    result.Set(path.c_str());
    return EResourceLocation::kAbsolutePath;
  };

  if (isCorrectType && resourcesPath && *resourcesPath)
  {
    const std::string path = std::string(resourcesPath) + "/" + leafName;
    if (IsRegularFile(path))
      return found(path);
  }

  if (isCorrectType && sharedResourcesSubPath && *sharedResourcesSubPath)
  {
    WDL_String music;
    if (GetUserMusicFolder(music))
    {
      const std::string path =
          std::string(music.Get()) + "/" + sharedResourcesSubPath + "/Resources/" + leafName;
      if (IsRegularFile(path))
        return found(path);
    }
  }

  // The extension is not compared here, and a relative name is resolved against the process's
  // working directory.
  if (IsRegularFile(fileName))
    return found(fileName);

  return EResourceLocation::kNotFound;
}

} // namespace igraphics
} // namespace iplug
