/*
 * Times svFilter's per-sample step with a fixed high-pass, and separately the setHighPass call
 * itself.
 */
#include "BenchInput.h"
#include "svFilter.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{

void svFilterStep(benchmark::State& state)
{
  const BenchInput in;
  svFilter f;
  f.setHighPass(5, 0.7, 48000);
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(f.process(in[i++]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(svFilterStep);

void svFilterSetHighPass(benchmark::State& state)
{
  svFilter f;
  double fs = 48000;
  for (auto _ : state)
  {
    // Makes fs opaque to the optimizer, so work that depends on it cannot be folded into
    // constants.
    benchmark::DoNotOptimize(fs);
    f.setHighPass(15, 0.775, fs);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(svFilterSetHighPass);

} // namespace
