#pragma once

// Plug-ins loaded through the harness and set up alike for the side-by-side measurements:
// 48 kHz, every audio bus active, a compressor that works on every hit (threshold well below the
// signal, ratio 4, attack 10 ms, release 100 ms), parameters found by their titles through the
// controller. Main thread, outside the timed loops.

#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bench
{

constexpr double kRate = 48000.0;

// Float-exact drum-like material, peaks near full scale, for main left, right and sidechain.
// The same values as floats too, so that a 32-bit host's refill is a copy, as a host's is, and
// the timed loops measure the plug-ins rather than conversions of our own.
struct Material
{
  static constexpr int kFrames = 1 << 16;
  std::vector<double> channel[3];
  std::vector<float> channel32[3];
  Material();

  // Main thread: n frames of channel c from frame at on, wrapping to the start, into to.
  template <class Sample>
  void copy(int c, int at, int n, Sample* to) const
  {
    const Sample* from = source<Sample>(c);
    const int first = std::min(n, kFrames - at);
    std::copy(from + at, from + at + first, to);
    std::copy(from, from + (n - first), to + first);
  }

private:
  template <class Sample>
  const Sample* source(int c) const
  {
    if constexpr (sizeof(Sample) == sizeof(float))
      return channel32[c].data();
    else
      return channel[c].data();
  }
};

const Material& TheMaterial();

class Instance
{
public:
  // Null (with the reason in *error) when the bundle does not load or refuses the set-up.
  static std::unique_ptr<Instance> load(const std::string& bundle, Steinberg::int32 sampleSize,
                                        Steinberg::int32 maxBlock, std::string* error);
  ~Instance();

  // The parameter with this title, set to a plain value with the next block.
  bool set(const std::string& title, double plain);
  // Copies `n` frames of the material from `at` (wrapping) into every input channel: main left
  // and right, the sidechain from its own channel.
  void fill(int at, int n);
  Steinberg::tresult process(int n) { return processor->process(n); }
  // Output RMS over input RMS of the main left channel in the last block: shows that the
  // compressor works (well below 1) and is no pass-through (1).
  double outInRms(int n);

  std::shared_ptr<harness::Module> module;
  std::unique_ptr<harness::Plugin> plugin;
  std::unique_ptr<harness::Processor> processor;
  Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;

private:
  Instance() = default;
};

// Tovrel with "External Sidechain" on and the gain computer's threshold at -40 dB.
std::unique_ptr<Instance> LoadTovrel(const std::string& bundle, Steinberg::int32 sampleSize,
                                     Steinberg::int32 maxBlock, bool oversampling,
                                     std::string* error);

// ZamCompX2 (32-bit only) at -40 dB; `sidechain` sets its own sidechain switch.
std::unique_ptr<Instance> LoadZamCompX2(const std::string& bundle, Steinberg::int32 maxBlock,
                                        bool sidechain, std::string* error);

} // namespace bench
