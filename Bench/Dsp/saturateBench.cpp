/*
 * Times the free function saturate on one input sample per iteration, with DoNotOptimize keeping
 * each result alive.
 */
#include "BenchInput.h"
#include "saturate.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{

void saturateStep(benchmark::State& state)
{
  const BenchInput in;
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(saturate(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(saturateStep);

} // namespace
