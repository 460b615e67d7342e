// Cost of Tovrel's process call per stereo frame: the bundle loaded through the harness, 48 kHz,
// blocks of 512 frames, with the compressor working, oversampling off and on, 64- and 32-bit.

#include "Harness/HostApplication.h"
#include "Harness/Module.h"
#include "Harness/Plugin.h"
#include "Harness/Processor.h"
#include "IPtr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

const TUID kClassId = {static_cast<char>(0xF2),
                       static_cast<char>(0xAE),
                       static_cast<char>(0xE7),
                       0x0D,
                       0x00,
                       static_cast<char>(0xDE),
                       0x4F,
                       0x4E,
                       'Q',
                       'm',
                       'r',
                       'e',
                       'T',
                       'v',
                       'r',
                       '1'};
constexpr int32 kBlock = 512;
constexpr double kRate = 48000.0;
constexpr int kBlocksOfMaterial = 16; // cycled, so that the input keeps changing

// Drum-like material: decaying tone bursts with noise, peaks a little above full scale.
std::vector<double> Material(int n, unsigned seed)
{
  std::vector<double> x(static_cast<size_t>(n));
  std::uint32_t state = seed * 2654435761u + 1u;
  for (int i = 0; i < n; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    const double decay = std::exp(-(i % 2400) / 400.0);
    x[static_cast<size_t>(i)] = 1.2 * decay * (0.8 * std::sin(0.02 * i + seed) + 0.2 * noise);
  }
  return x;
}

void ProcessBlocks(benchmark::State& state, int32 sampleSize, bool oversampling)
{
  auto module = harness::Module::load(TOVREL_BUNDLE);
  auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  auto plugin = module ? harness::Plugin::create(module, kClassId, host->unknownCast()) : nullptr;
  if (!plugin)
  {
    state.SkipWithError("the bundle did not load");
    return;
  }
  plugin->activateAudioBuses(kInput, true);
  plugin->activateAudioBuses(kOutput, true);
  harness::Processor processor(*plugin);
  if (processor.setup(sampleSize, kRate, kBlock) != kResultOk || processor.start() != kResultOk)
  {
    state.SkipWithError("processing set-up refused");
    return;
  }

  const std::vector<double> material[2] = {Material(kBlock * kBlocksOfMaterial, 1),
                                           Material(kBlock * kBlocksOfMaterial, 2)};
  auto fill = [&](int block)
  {
    for (int32 c = 0; c < 2; ++c)
    {
      const double* src = material[c].data() + block * kBlock;
      if (sampleSize == kSample64)
        std::copy(src, src + kBlock, processor.channel64(kInput, 0, c));
      else
        for (int32 i = 0; i < kBlock; ++i)
          processor.channel32(kInput, 0, c)[i] = static_cast<float>(src[i]);
    }
  };

  // Threshold -14 dB, ratio 6, mix 80 %: the compressor works on every hit.
  processor.inputChanges().add(0, 0, 0.4);
  processor.inputChanges().add(3, 0, 0.5);
  processor.inputChanges().add(4, 0, 0.8);
  processor.inputChanges().add(9, 0, oversampling ? 1.0 : 0.0);
  fill(0);
  processor.process(kBlock);

  int block = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    block = (block + 1) % kBlocksOfMaterial;
    fill(block);
    state.ResumeTiming();
    processor.process(kBlock);
    benchmark::DoNotOptimize(sampleSize == kSample64
                                 ? static_cast<void*>(processor.channel64(kOutput, 0, 0))
                                 : static_cast<void*>(processor.channel32(kOutput, 0, 0)));
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  // Seconds per stereo frame, shown in ns.
  state.counters["per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Process64(benchmark::State& state)
{
  ProcessBlocks(state, kSample64, false);
}
void BM_Process64Oversampled(benchmark::State& state)
{
  ProcessBlocks(state, kSample64, true);
}
void BM_Process32(benchmark::State& state)
{
  ProcessBlocks(state, kSample32, false);
}
void BM_Process32Oversampled(benchmark::State& state)
{
  ProcessBlocks(state, kSample32, true);
}

} // namespace

BENCHMARK(BM_Process64);
BENCHMARK(BM_Process64Oversampled);
BENCHMARK(BM_Process32);
BENCHMARK(BM_Process32Oversampled);
