/*
 * Times one delay line step per iteration at sizes 64 and 44100, so a cost that depends on the
 * length shows between the two results.
 */
#include "BenchInput.h"
#include "maxiDelayline.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

namespace
{

void maxiDelaylineStep(benchmark::State& state)
{
  const BenchInput in;
  auto line = std::make_unique<maxiDelayline>(); // 350 kB: kept off the stack
  const int size = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(line->dl(in[i++], size));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(maxiDelaylineStep)->Arg(64)->Arg(44100);

} // namespace
