#pragma once

#include "WDL_String.h"

namespace iplug
{
namespace igraphics
{

// Where a resource file was found.
enum class EResourceLocation
{
  kNotFound = 0,
  kAbsolutePath // result holds a path to a readable regular file
};

// Looks for a resource file in three places, first hit wins:
//   1. <resourcesPath>/<name without extension>.<type>  (the bundle's Contents/Resources)
//   2. <Music folder>/<sharedResourcesSubPath>/Resources/<name without extension>.<type>
//   3. name itself, as a path.
// Places 1 and 2 are tried only when the name's extension equals type ignoring case, and only
// when their folder is known (a null or empty resourcesPath or sub-path skips that place). An
// empty name is found nowhere. Main thread (it reads the environment and the file system).
EResourceLocation LocateResource(const char* name, const char* type, WDL_String& result,
                                 const char* resourcesPath, const char* sharedResourcesSubPath);

// The user's Music folder: XDG_MUSIC_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), with $HOME expanded; ~/Music when the setting is absent. False only
// when no home folder is known. Main thread.
bool GetUserMusicFolder(WDL_String& path);

} // namespace igraphics
} // namespace iplug
