// Tovrel's block routine pass by pass, on the plug-in class itself: ns per stereo frame of each
// pass (the detector with the gain computer's set-ups and the envelope; the levels and gains; the
// gain stage; the wet chain), at the side-by-side benchmark's settings, chunks of 128 frames,
// 48 kHz; and the serial recursions alone (the envelope, the four high-pass steps, the needle),
// each on values computed beforehand so that they depend on nothing but themselves, side by
// side in one loop: the limit that no arrangement of the passes goes below while every stage
// keeps its order of operations. Tools/bench-compare prints both.

#include "BenchPlugins.h"
#include "IPtr.h"
#include "Tovrel.h"
#include "VUClass.h"
#include "envFollower.h"
#include "svFilter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// The passes of one chunk, for timing.
class TovrelPassProbe
{
public:
  explicit TovrelPassProbe(Tovrel& plug) : p(plug) {}
  void detect(double** inputs, int n) { p.DetectChunk(inputs, 0, n); }
  void gain(int n) { p.GainChunk(n); }
  void stage(double** inputs, int n) { p.GainStageChunk(inputs, 0, n); }
  double wet(double** inputs, double** outputs, int n, double vuCoefficient)
  {
    return p.WetChunk(inputs, outputs, 0, n, vuCoefficient);
  }

private:
  Tovrel& p;
};

namespace
{

using Clock = std::chrono::steady_clock;

// The plug-in class at the side-by-side settings (LoadTovrel's), its parameters set as its
// reaction sets them.
void Configure(Tovrel& t, bool oversampling)
{
  const std::pair<int, double> plain[] = {
      {ParamIndex::Threshold, -16.7},       {ParamIndex::Ratio, 4.0},
      {ParamIndex::Attack, 10.0},           {ParamIndex::Release, 100.0},
      {ParamIndex::ExternalSidechain, 1.0}, {ParamIndex::Oversampling, oversampling ? 1.0 : 0.0}};
  for (int i = 0; i < tovrel::kParamCount; ++i)
    t.OnParamChange(i); // the defaults, as initialisation runs them
  for (auto [idx, v] : plain)
  {
    t.GetParam(idx)->Set(v);
    t.OnParamChange(idx);
  }
}

void BM_TovrelPasses(benchmark::State& state)
{
  const bool oversampling = state.range(0) != 0;
  const auto plug = Steinberg::IPtr<Tovrel>::adopt(new Tovrel(iplug::InstanceInfo()));
  Configure(*plug, oversampling);
  TovrelPassProbe probe(*plug);
  constexpr int kChunk = TovrelWorkspace::kFrames;
  const double vuCoefficient = VUClass::Coefficient(bench::kRate);
  const bench::Material& m = bench::TheMaterial();
  std::vector<double> out[2] = {std::vector<double>(kChunk), std::vector<double>(kChunk)};
  double* outputs[2] = {out[0].data(), out[1].data()};

  Clock::duration spent[4] = {};
  long frames = 0;
  int at = 0;
  for (auto _ : state)
  {
    // The main channels and the sidechain (both of its channels from the material's third).
    double* inputs[4] = {const_cast<double*>(m.channel[0].data()) + at,
                         const_cast<double*>(m.channel[1].data()) + at,
                         const_cast<double*>(m.channel[2].data()) + at,
                         const_cast<double*>(m.channel[2].data()) + at};
    const Clock::time_point t0 = Clock::now();
    probe.detect(inputs, kChunk);
    const Clock::time_point t1 = Clock::now();
    probe.gain(kChunk);
    const Clock::time_point t2 = Clock::now();
    probe.stage(inputs, kChunk);
    const Clock::time_point t3 = Clock::now();
    benchmark::DoNotOptimize(probe.wet(inputs, outputs, kChunk, vuCoefficient));
    const Clock::time_point t4 = Clock::now();
    spent[0] += t1 - t0;
    spent[1] += t2 - t1;
    spent[2] += t3 - t2;
    spent[3] += t4 - t3;
    frames += kChunk;
    at = (at + kChunk) % (bench::Material::kFrames - kChunk);
  }
  const char* names[4] = {"detect_ns", "gain_ns", "stage_ns", "wet_ns"};
  for (int p = 0; p < 4; ++p)
    state.counters[names[p]] = std::chrono::duration<double, std::nano>(spent[p]).count() / frames;
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Values like the chain's, a block of them.
struct RecursionInputs
{
  static constexpr int kFrames = 4096;
  std::vector<double> detector, attack, release, xL, xR, sL, sR, gain;
  RecursionInputs()
  {
    const bench::Material& m = bench::TheMaterial();
    for (int i = 0; i < kFrames; ++i)
    {
      const double l = m.channel[0][static_cast<size_t>(i)];
      const double r = m.channel[1][static_cast<size_t>(i)];
      detector.push_back(m.channel[2][static_cast<size_t>(i)] * 0.8);
      attack.push_back(0.98966);
      release.push_back(0.99896);
      xL.push_back(0.3 * l);
      xR.push_back(0.3 * r);
      sL.push_back(0.31 * l);
      sR.push_back(0.31 * r);
      gain.push_back(0.3 + 0.2 * std::sin(i * 0.001));
    }
  }
};

void BM_SerialRecursions(benchmark::State& state)
{
  const RecursionInputs in;
  svFilter f5L, f5R, f15L, f15R;
  for (svFilter* f : {&f5L, &f5R})
    f->setHighPass(5, 0.7, bench::kRate);
  for (svFilter* f : {&f15L, &f15R})
    f->setHighPass(15, 0.775, bench::kRate);
  VUClass vu;
  const double vuCoefficient = VUClass::Coefficient(bench::kRate);
  double envelope = 0.0;
  std::vector<double> out(RecursionInputs::kFrames);
  for (auto _ : state)
  {
    for (int i = 0; i < RecursionInputs::kFrames; ++i)
    {
      const size_t k = static_cast<size_t>(i);
      envelope =
          envFollower::riseOrFall(envelope, std::fabs(in.detector[k]), in.attack[k], in.release[k]);
      const double y = f5L.step(in.xL[k]) + f5R.step(in.xR[k]) + f15L.step(in.sL[k]) +
                       f15R.step(in.sR[k]) + vu.Step(in.gain[k], vuCoefficient);
      out[k] = y + envelope;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * RecursionInputs::kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_TovrelPasses)->ArgNames({"os"})->Arg(0)->Arg(1);
BENCHMARK(BM_SerialRecursions);
