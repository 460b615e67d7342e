#pragma once

#include "IPlugConstants.h"

namespace iplug
{

// Main thread. Identifies a host by its application name: the name is lower-cased and the
// framework's keywords are tested in their fixed order for an occurrence anywhere in it; the
// first one found decides. Gives kHostUnknown (0) when none occurs or the name is null.
EHost LookUpHost(const char* hostName);

// Any thread. v rounded to the nearest int, halves away from zero, and limited to the int range;
// 0 for NaN. For sizes and positions computed in floating point, whose conversion to int would
// otherwise be undefined once out of range.
int RoundToInt(double v);

} // namespace iplug
