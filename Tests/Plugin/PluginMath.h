#pragma once

// The plug-in's own vector log, exp and tan (VectorMath.h), one value at a time, for the
// reference: each lane of a vector routine is computed on its own, so with these the plain
// transcription's results are the plug-in's bit for bit wherever the two run the same
// operations in the same order, which lets a test tell a change landing one sample late from
// the vector math's rounding. Links the processing classes.

#include "ReferenceTovrel.h"
#include "VectorMath.h"

namespace audiocheck
{

inline simd::Isa PluginIsa()
{
  static const simd::Isa isa = simd::bestIsa(); // the plug-in's own choice
  return isa;
}

inline double PluginLog(double x)
{
  double y;
  vectormath::log(&x, &y, 1, PluginIsa());
  return y;
}

inline double PluginExp(double x)
{
  double y;
  vectormath::exp(&x, &y, 1, PluginIsa());
  return y;
}

inline double PluginTan(double x)
{
  double y;
  vectormath::tan(&x, &y, 1, PluginIsa());
  return y;
}

inline reference::ReferenceTovrel::Math PluginMath()
{
  return {PluginLog, PluginExp, PluginTan};
}

} // namespace audiocheck
