// Tovrel side by side with real peers and with the plain transcription, in one run: ns per
// stereo frame at 48 kHz for blocks of 64, 512 and 4096.
// - BM_Tovrel: the built bundle through the harness, "External Sidechain" on, oversampling off
//   and on, 32- and 64-bit.
// - BM_ZamCompX2: Debian's zam-plugins ZamCompX2 through the same harness at the same settings
//   (32-bit, the only size it takes), with its own detection and with its sidechain switch on.
// - BM_Darc: Debian's x42-plugins darc (LV2, stereo, through lilv) at the same settings, float
//   buffers as LV2 has them.
// - BM_Reference: the plain transcription of the block routine, oversampling on.
// - BM_MathFloor: only the math-library calls that every processed stereo frame makes in the
//   plain transcription (log, exp, tan, tan), on values like the chain's; BM_MathFloorVectorTan
//   the same with libmvec's vectorised tan.
// The counter out_in_rms shows that each compressor works on the material (1 would be a
// pass-through). Tools/bench-compare runs this and prints the ratios.

#include "BenchPlugins.h"
#include "Lv2Plugin.h"
#include "ReferenceTovrel.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

void PerFrame(benchmark::State& state, int frames)
{
  const double all = static_cast<double>(state.iterations()) * frames;
  state.SetItemsProcessed(static_cast<int64_t>(all));
  state.counters["per_frame"] =
      benchmark::Counter(all, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One process call per iteration, the input refilled from the material each time (the same
// copy for every plug-in).
template <class Plugin>
void Run(benchmark::State& state, Plugin& p, int block)
{
  int at = 0;
  p.fill(at, block);
  p.process(block); // delivers the settings
  for (auto _ : state)
  {
    at = (at + block) % bench::Material::kFrames;
    p.fill(at, block);
    p.process(block);
    benchmark::ClobberMemory();
  }
  state.counters["out_in_rms"] = p.outInRms(block);
  PerFrame(state, block);
}

void BM_Tovrel(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  const bool oversampling = state.range(1) != 0;
  const int32 size = state.range(2) == 64 ? kSample64 : kSample32;
  std::string error;
  auto t = bench::LoadTovrel(TOVREL_BUNDLE, size, block, oversampling, &error);
  if (!t)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  Run(state, *t, block);
}

void BM_ZamCompX2(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  std::string error;
  auto z = bench::LoadZamCompX2(TOVREL_PEER_BUNDLE, block, state.range(1) != 0, &error);
  if (!z)
  {
    state.SkipWithError(("ZamCompX2: " + error).c_str());
    return;
  }
  Run(state, *z, block);
}

void BM_Darc(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  std::string error;
  auto d = bench::LoadDarc(TOVREL_DARC_BUNDLE, block, &error);
  if (!d)
  {
    state.SkipWithError(("darc: " + error).c_str());
    return;
  }
  Run(state, *d, block);
}

void BM_Reference(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  reference::ReferenceTovrel ref;
  ref.setParam(0, -16.7);
  ref.setParam(1, 10);
  ref.setParam(2, 100);
  ref.setParam(3, 4);
  ref.setParam(7, 1);
  ref.setParam(9, 1);
  std::vector<double> in[4];
  std::vector<double> out[2];
  for (auto& c : in)
    c.assign(static_cast<size_t>(block), 0.0);
  for (auto& c : out)
    c.assign(static_cast<size_t>(block), 0.0);
  const double* in4[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* out2[2] = {out[0].data(), out[1].data()};
  const bench::Material& m = bench::TheMaterial();
  int at = 0;
  auto fill = [&]
  {
    for (int c = 0; c < 4; ++c)
      m.copy(c < 3 ? c : 2, at, block, in[static_cast<size_t>(c)].data());
  };
  for (auto _ : state)
  {
    at = (at + block) % bench::Material::kFrames;
    fill();
    ref.processBlock(in4, out2, block, bench::kRate);
    benchmark::ClobberMemory();
  }
  double sumIn = 0;
  double sumOut = 0;
  for (int i = 0; i < block; ++i)
  {
    sumIn += in[0][static_cast<size_t>(i)] * in[0][static_cast<size_t>(i)];
    sumOut += out[0][static_cast<size_t>(i)] * out[0][static_cast<size_t>(i)];
  }
  state.counters["out_in_rms"] = sumIn > 0 ? std::sqrt(sumOut / sumIn) : 0.0;
  PerFrame(state, block);
}

// Values like the chain's: envelopes, gains in dB, saturator inputs.
struct FloorValues
{
  static constexpr int kFrames = 4096;
  std::vector<double> envelope, gain, left, right;
  FloorValues()
      : envelope(kFrames), gain(kFrames), left(kFrames + 4), right(kFrames + 4), out(kFrames)
  {
    for (int i = 0; i < kFrames; ++i)
    {
      envelope[static_cast<size_t>(i)] = 0.3 + 0.2 * std::sin(i * 0.01);
      gain[static_cast<size_t>(i)] = (-6 + 3 * std::sin(i * 0.003)) * 0.1151292546497;
      left[static_cast<size_t>(i)] = 0.4 * std::sin(i * 0.02);
      right[static_cast<size_t>(i)] = 0.4 * std::cos(i * 0.021);
    }
  }
  std::vector<double> out;
};

void BM_MathFloor(benchmark::State& state)
{
  FloorValues v;
  for (auto _ : state)
  {
    for (int i = 0; i < FloorValues::kFrames; ++i)
    {
      const size_t k = static_cast<size_t>(i);
      v.out[k] = std::log(v.envelope[k]) + std::exp(v.gain[k]) + std::tan(v.left[k]) +
                 std::tan(v.right[k]);
    }
    benchmark::ClobberMemory();
  }
  PerFrame(state, FloorValues::kFrames);
}

} // namespace

extern "C" __m256d _ZGVdN4v_tan(__m256d);

namespace
{

__attribute__((target("avx2"))) void VectorTanFloor(FloorValues& v)
{
  for (int i = 0; i < FloorValues::kFrames; i += 4)
  {
    const size_t k = static_cast<size_t>(i);
    const __m256d tl = _ZGVdN4v_tan(_mm256_loadu_pd(&v.left[k]));
    const __m256d tr = _ZGVdN4v_tan(_mm256_loadu_pd(&v.right[k]));
    alignas(32) double l[4];
    alignas(32) double r[4];
    _mm256_store_pd(l, tl);
    _mm256_store_pd(r, tr);
    for (int j = 0; j < 4; ++j)
      v.out[k + static_cast<size_t>(j)] = std::log(v.envelope[k + static_cast<size_t>(j)]) +
                                          std::exp(v.gain[k + static_cast<size_t>(j)]) + l[j] +
                                          r[j];
  }
}

void BM_MathFloorVectorTan(benchmark::State& state)
{
  if (!__builtin_cpu_supports("avx2"))
  {
    state.SkipWithError("no AVX2");
    return;
  }
  FloorValues v;
  for (auto _ : state)
  {
    VectorTanFloor(v);
    benchmark::ClobberMemory();
  }
  PerFrame(state, FloorValues::kFrames);
}

} // namespace

BENCHMARK(BM_Tovrel)
    ->ArgNames({"block", "os", "bits"})
    ->ArgsProduct({{64, 512, 4096}, {0, 1}, {32, 64}});
BENCHMARK(BM_ZamCompX2)->ArgNames({"block", "sidechain"})->ArgsProduct({{64, 512, 4096}, {0, 1}});
BENCHMARK(BM_Darc)->ArgNames({"block"})->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Reference)->ArgNames({"block"})->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_MathFloor);
BENCHMARK(BM_MathFloorVectorTan);
