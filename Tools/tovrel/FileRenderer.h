#pragma once

// Plays a file through a plug-in as an offline host does: set-up for the file's sample rate,
// blocks of a fixed size, the parameter changes delivered in the first block, the reported
// latency compensated (read after the first block and again whenever the plug-in restarts
// with the latency-changed flag), and the result written frame for frame in line with the
// input and of its length, which a stream gives only at its end.

#include "BusLayout.h"
#include "LevelMeter.h"
#include "ParameterList.h"
#include "PluginHost.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "VstTypes.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tovrel
{

struct RenderReport
{
  LevelMeter input;
  LevelMeter output;
  uint64_t inputFrames = 0; // what the input held
  uint64_t latency = 0;     // the last latency reported
  int latencyChanges = 0;   // restarts with the latency-changed flag
};

class FileRenderer
{
public:
  // sampleSize: Steinberg::Vst::kSample32 or kSample64.
  FileRenderer(PluginHost& host, const BusLayout& layout, int sampleSize, int blockSize);

  // Throws ToolError when the plug-in refuses set-up or a block, or on interruption. progress
  // is told the input frames done so far.
  RenderReport run(SoundFileReader& input, SoundFileReader* sidechain, SoundFileWriter& output,
                   const std::vector<ParameterChange>& changes,
                   const std::function<void(uint64_t)>& progress);

private:
  PluginHost& host;
  BusLayout layout;
  int sampleSize;
  int blockSize;
};

} // namespace tovrel
