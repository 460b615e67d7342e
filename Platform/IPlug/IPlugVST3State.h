#pragma once

#include "IBStream.h"
#include "IPlugConstants.h"

namespace iplug
{

class IPluginBase;

// Moves a plug-in's saved state between the framework's byte chunk and the host's stream,
// with the host-bypass flag after it. Main thread.
struct IPlugVST3State
{
  // Bytes asked of the host's stream per read.
  static constexpr int kBytesPerBlock = 128;

  // Main thread. The plug-in's state (SerializeState) in one write, then the host-bypass flag
  // as a 32-bit integer. kResultFalse when SerializeState fails (nothing written), and when a
  // write answers an error or takes fewer bytes than it was given (the flag is not written
  // after a failed state write), so that a host never keeps a cut state as a saved one.
  static Steinberg::tresult GetState(const IPluginBase& plug, Steinberg::IBStream* pState,
                                     bool hostBypass);

  // Main thread. Reads the stream in blocks until one delivers nothing or (except in WaveLab)
  // answers with an error; hands the bytes to UnserializeState; seeks the stream to the
  // position it returned and reads the 32-bit host-bypass flag there. True when the flag was
  // read (into hostBypassFlag); false when the state ended early (no seek, no read) or the
  // stream refused the read. What UnserializeState applied stays applied either way.
  static bool SetState(IPluginBase& plug, Steinberg::IBStream* pState, EHost host,
                       Steinberg::int32& hostBypassFlag);
};

} // namespace iplug
