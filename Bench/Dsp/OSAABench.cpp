#include "BenchInput.h"
#include "OSAA.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{

void OSAAProcess(benchmark::State& state)
{
  const BenchInput in;
  OSAA filter;
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(filter.process(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OSAAProcess);

// One host-rate stereo sample on the oversampled path: two calls on each of the four filters
// (interpolate left and right, decimate left and right).
void OSAAOversampledStereoSample(benchmark::State& state)
{
  const BenchInput in;
  OSAA upL, upR, downL, downR;
  std::size_t i = 0;
  for (auto _ : state)
  {
    const double l = in[i];
    const double r = in[i + 1];
    i += 2;
    const double l0 = 2 * upL.process(l);
    const double l1 = 2 * upL.process(0.0);
    const double r0 = 2 * upR.process(r);
    const double r1 = 2 * upR.process(0.0);
    benchmark::DoNotOptimize(downL.process(l0));
    benchmark::DoNotOptimize(downL.process(l1));
    benchmark::DoNotOptimize(downR.process(r0));
    benchmark::DoNotOptimize(downR.process(r1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OSAAOversampledStereoSample);

} // namespace
