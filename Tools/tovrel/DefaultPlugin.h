#pragma once

// The plug-in that the tool plays when --plugin is not given: the Tovrel bundle of the build
// that made the tool (found relative to the executable, so that a moved build tree still
// works), else the user's installed ~/.vst3/Tovrel.vst3.

#include <string>

namespace tovrel
{

std::string defaultPluginPath();

} // namespace tovrel
