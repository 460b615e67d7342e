/*
 * Times VUClass::Process on one object kept across iterations, fed the absolute value of the input
 * and a 48000 rate argument.
 */
#include "BenchInput.h"
#include "VUClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

namespace
{

void VUClassStep(benchmark::State& state)
{
  const BenchInput in;
  VUClass vu;
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(vu.Process(std::fabs(in[i++]), 48000));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VUClassStep);

} // namespace
