#pragma once

// Plug-ins hand out names and units as zero-terminated UTF-16; the terminal wants UTF-8.

#include "VST3Types.h"

#include <cstddef>
#include <string>

namespace tovrel
{

// Converts at most maxUnits units, stopping at a zero; a lone surrogate becomes U+FFFD.
std::string toUtf8(const Steinberg::char16* text, size_t maxUnits);

} // namespace tovrel
