// Cost of Tovrel's process call per stereo frame: the bundle set up by the tests' rig, 48 kHz,
// blocks of 512 frames, with the compressor working, oversampling off and on, 64- and 32-bit, and
// on subnormal input.

#include "BundleRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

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

// scale multiplies the material: 1 for full scale, 1e-310 for subnormal input (64-bit only).
void ProcessBlocks(benchmark::State& state, int32 sampleSize, bool oversampling, double scale = 1.0)
{
  rig::Options o;
  o.sampleSize = sampleSize;
  o.sampleRate = kRate;
  o.maxBlock = kBlock;
  rig::BundleRig r(o);
  if (!r.ok)
  {
    state.SkipWithError(r.error.c_str());
    return;
  }

  std::vector<double> material[kBlocksOfMaterial][2];
  for (int c = 0; c < 2; ++c)
  {
    std::vector<double> all = Material(kBlock * kBlocksOfMaterial, c + 1u);
    for (double& x : all)
      x *= scale;
    for (int block = 0; block < kBlocksOfMaterial; ++block)
      material[block][c].assign(all.begin() + block * kBlock, all.begin() + (block + 1) * kBlock);
  }
  auto fill = [&](int block)
  {
    for (int32 c = 0; c < 2; ++c)
      r.write(0, c, material[block][c]);
  };

  // Threshold -14 dB, ratio 6, mix 80 %: the compressor works on every hit.
  r.change(rig::kThreshold, 0.4);
  r.change(rig::kRatio, 0.5);
  r.change(rig::kMix, 0.8);
  r.change(rig::kOversampling, oversampling ? 1.0 : 0.0);
  fill(0);
  r.processor->process(kBlock);

  int block = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    block = (block + 1) % kBlocksOfMaterial;
    fill(block);
    state.ResumeTiming();
    r.processor->process(kBlock);
    benchmark::DoNotOptimize(sampleSize == kSample64
                                 ? static_cast<void*>(r.processor->channel64(kOutput, 0, 0))
                                 : static_cast<void*>(r.processor->channel32(kOutput, 0, 0)));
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

// A host's input of subnormal samples, about 1e-310, which every operation that meets them
// would handle on a slow path if the plug-in did not flush them.
void BM_Process64Subnormal(benchmark::State& state)
{
  ProcessBlocks(state, kSample64, false, 1e-310);
}
void BM_Process64OversampledSubnormal(benchmark::State& state)
{
  ProcessBlocks(state, kSample64, true, 1e-310);
}

BENCHMARK(BM_Process64);
BENCHMARK(BM_Process64Oversampled);
BENCHMARK(BM_Process32);
BENCHMARK(BM_Process32Oversampled);
BENCHMARK(BM_Process64Subnormal);
BENCHMARK(BM_Process64OversampledSubnormal);
