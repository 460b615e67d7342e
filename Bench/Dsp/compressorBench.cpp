/*
 * Times the envelope follower and the compressor one sample per iteration: the gain computation
 * alone, the same with six setters after it, and the full process call. Objects are built before
 * the timed loop, so construction is not measured and one object serves the whole run.
 */
#include "BenchInput.h"
#include "compressor.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{

void envFollowerStep(benchmark::State& state)
{
  const BenchInput in;
  envFollower f;
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(f.process(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(envFollowerStep);

void compressorComputeGainDb(benchmark::State& state)
{
  const BenchInput in;
  compressor c;
  // Threshold and knee equal what the plug-in step's expressions give: (-10 - 10) * 1.5 = -30 and
  // 1 / 4 = 0.25.
  c.setThreshold(-30);
  c.setKnee(0.25);
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.computeGainDb(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(compressorComputeGainDb);

// What the plug-in does per sample: the gain step, then the six setters with steady values
// (threshold parameter -10, attack 10 ms, release 100 ms, ratio 4).
void compressorPlugInStep(benchmark::State& state)
{
  const BenchInput in;
  compressor c;
  const double ratio = 4;
  std::size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(c.computeGainDb(in[i++]));
    c.setAttack(10);
    c.setRelease(100);
    c.setHold(0);
    c.setRatio(ratio);
    c.setThreshold((-10.0 - 10) * 1.5);
    c.setKnee(1 / ratio);
    // Makes the setters' stores count as observed, so they cannot be dropped as redundant.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(compressorPlugInStep);

void compressorProcess(benchmark::State& state)
{
  const BenchInput in;
  compressor c;
  c.setThreshold(-30);
  c.setKnee(0.25);
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.process(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(compressorProcess);

} // namespace
