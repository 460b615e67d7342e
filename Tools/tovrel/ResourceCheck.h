#pragma once

// The check of Tovrel's editor resources that "tovrel editor" makes before it opens the editor,
// with the decoders that the editor itself uses.

#include "PluginHost.h"

namespace tovrel
{

// A warning for each image or font that Tovrel's editor will not find in its bundle, or cannot
// decode; nothing for another plug-in (main thread).
void warnOfMissingResources(PluginHost& host);

} // namespace tovrel
