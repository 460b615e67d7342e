#pragma once

// An LV2 plug-in hosted through lilv for the side-by-side measurements: one stereo instance at
// bench::kRate with float buffers, control ports set by their symbols. Main thread, outside the
// timed loops, but process.

#include <memory>
#include <string>
#include <vector>

namespace bench
{

class Lv2Plugin
{
public:
  // Null (with the reason in *error) when the bundle or the plug-in does not load. audioIn and
  // audioOut: the symbols of the left and right audio ports.
  static std::unique_ptr<Lv2Plugin> load(const std::string& bundleDir, const std::string& uri,
                                         const std::vector<std::string>& audioIn,
                                         const std::vector<std::string>& audioOut, int maxBlock,
                                         std::string* error);
  ~Lv2Plugin();

  // The control port with this symbol, set to a plain value from the next block on.
  bool set(const std::string& symbol, double value);
  // As bench::Instance: the material into both input channels, one run, the RMS ratio.
  void fill(int at, int n);
  // The plug-in's run over n frames; not inlined, so that instruction counts can find it.
  __attribute__((noinline)) void process(int n);
  double outInRms(int n) const;

private:
  Lv2Plugin() = default;
  struct Lilv;
  std::unique_ptr<Lilv> lilv;
  std::vector<float> controls; // one value per port (audio ports' entries unused)
  std::vector<float> in[2];
  std::vector<float> out[2];
};

// x42's darc (Debian's x42-plugins) stereo at the side-by-side settings: threshold -40 dB, 0.75 dB
// of reduction per dB above it (4:1), attack 10 ms, release 100 ms, no input gain, no hold.
std::unique_ptr<Lv2Plugin> LoadDarc(const std::string& bundleDir, int maxBlock, std::string* error);

} // namespace bench
