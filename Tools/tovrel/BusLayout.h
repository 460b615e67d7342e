#pragma once

// The audio buses a file is played through. The host proposes main input and output with the
// file's channel count and, with a sidechain, the auxiliary input with the sidechain file's
// (mono in and out "1-1", stereo "2-2", stereo with a mono sidechain "2.1-2", ...). A plug-in
// that refuses a mono proposal is offered stereo, fed the mono signal on both channels; its
// stereo output is then mixed down to mono. A sidechain bus of the other channel count gets the
// sidechain file likewise duplicated or mixed down. The buses used are activated, the others
// not.

#include "Harness/Plugin.h"

#include <string>

namespace tovrel
{

struct BusLayout
{
  int mainChannels = 0;      // main input and output bus, as the plug-in has them
  int sidechainChannels = 0; // 0: no sidechain
  int sidechainBus = -1;     // input bus index of the sidechain, or -1
  int outputChannels = 0;

  // "2-2", "1.2-1": main input, "." sidechain, "-" output, as channel layout lists write them.
  std::string name() const;

  // Proposes the layout for a file of fileChannels (1 or 2) and a sidechain file of
  // sidechainChannels (0 for none) and activates its buses. Throws ToolError when the plug-in
  // has no such buses or accepts none of the proposals.
  static BusLayout negotiate(harness::Plugin& plugin, int fileChannels, int sidechainChannels);
};

} // namespace tovrel
