#pragma once

// Tovrel, the compressor: one instance of the plug-in, at once the VST3 component, audio
// processor and edit controller through the framework's VST3 base.

#include "HalfBandBatch.h"
#include "IPlugVST3.h"
#include "OSAA.h"
#include "RememberedValue.h"
#include "TovrelConfig.h"
#include "TovrelWorkspace.h"
#include "VUClass.h"
#include "compressor.h"
#include "maxiDelayline.h"
#include "svFilter.h"

#include <atomic>
#include <bit>
#include <cstdint>

// The parameters' indices, which are also their identifiers at the host.
struct ParamIndex
{
  enum Value : int
  {
    Threshold = 0,
    Attack = 1,
    Release = 2,
    Ratio = 3,
    Mix = 4,
    Output = 5,
    Meter = 6, // the VU needle's value; no name, the framework's defaults
    ExternalSidechain = 7,
    Bypass = 8, // 1 processes, 0 copies input to output
    Oversampling = 9
  };
};

class Tovrel final : public iplug::IPlugVST3
{
public:
  // main thread, under the module's creation lock. The info is passed on unread.
  explicit Tovrel(const iplug::InstanceInfo& info);
  // main thread: the host's last release.
  ~Tovrel() override;

  // main thread or audio thread: turns parameter paramIdx's current value into the member the
  // block routine reads. Lock-free: every such member is one atomic value.
  void OnParamChange(int paramIdx) override;
  using iplug::IPlugVST3::OnParamChange; // the framework's (index, source, offset) entry

  // main thread: appends the editor record, then the ten parameter values. Always true.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  // main thread: reads the editor record at startPos, then the parameter values; returns the
  // position after them, or -1 when the chunk ran out.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // main thread, every 20 ms: hands a changed meter value to the editor's needle.
  void OnIdle() override;
  // main thread, when an editor has opened: the controls take their parameters' values, and the
  // needle the meter value, at once.
  void OnUIOpen() override;

  // any thread: 64 while oversampling with "Bypass" at 1, else 0, from the members in force.
  int GetLatencyInForce() const override;

  // audio thread: the block routine. inputs: main L, main R, sidechain L, sidechain R; outputs:
  // L, R; each valid for nFrames samples. Allocates nothing and takes no lock.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

  // main thread, while no block runs: processing was set up or stopped. Puts back the gain
  // computer only; every other state runs on.
  void OnReset() override;

private:
  friend class TovrelProbe;     // the tests' window on the members
  friend class TovrelPassProbe; // the benchmarks' window on the block routine's passes

  // The values a sample's set-ups take: "Ratio", "Attack", "Release" and "Threshold" as read.
  struct SetUpInputs
  {
    double ratio = 0.0;
    double attack = 0.0;
    double release = 0.0;
    double threshold = 0.0;
    bool valid = false; // set once they have set the gain computer up
    // Whether set-ups with these values leave the gain computer as the `last` ones did: the same
    // bits, and no NaN where a setter compares (a NaN always differs).
    bool sameAs(const SetUpInputs& last) const
    {
      auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
      // Ratio and threshold differ from every value when NaN, so also from their own bits.
      return last.valid && bits(ratio) == bits(last.ratio) && bits(attack) == bits(last.attack) &&
             bits(release) == bits(last.release) && bits(threshold) == bits(last.threshold) &&
             ratio == ratio && threshold == threshold;
    }
  };

  // audio thread: the processed samples start to start + n - 1 (n at most
  // TovrelWorkspace::kFrames) in passes; returns the meter value after the last.
  double ProcessChunk(double** inputs, double** outputs, int start, int n, double vuCoefficient);
  // audio thread: every per-sample read in the routine's order, the offset and the detector;
  // SetUpAfter sets the gain computer up with sample i's values (the next sample's run starts);
  // EnvelopeChunk then steps the envelope over the chunk.
  void DetectChunk(double** inputs, int start, int n);
  void SetUpAfter(int i, int n, const SetUpInputs& in);
  void EnvelopeChunk(int n);
  // audio thread: the levels, the gains in dB and the linear gains.
  void GainChunk(int n);
  // audio thread: the gain stage and the dry path, oversampled where the sample asked for it;
  // OversampleRun does samples from to from + n - 1 of the chunk, all of which asked for it.
  void GainStageChunk(double** inputs, int start, int n);
  void OversampleRun(double** inputs, int start, int from, int n);
  // audio thread: the wet chain: the 5 Hz sections, the saturator's tangents, the saturator,
  // the 15 Hz sections, output gain, mix, output and meter; returns the meter. WetRun steps the
  // sections without their reset of a state that is no longer finite (such a state stays so),
  // WetChunk checks the states after it and runs the chunk again with WetRunChecked, whose steps
  // reset, if one has gone.
  double WetChunk(double** inputs, double** outputs, int start, int n, double vuCoefficient);
  double WetRun(double** inputs, double** outputs, int start, int n, double vuCoefficient);
  double WetRunChecked(double** inputs, double** outputs, int start, int n, double vuCoefficient);
  // audio thread: the four high-pass set-ups, skipped while the rate keeps its bits.
  void SetUpHighPasses(double fs);
  // audio thread: "Bypass" at 0 for the whole block.
  void PassThroughBlock(double** inputs, double** outputs, int nFrames);
  // main thread: the meter value to the needle, remembered as sent.
  void SendMeter(double v);
  // main thread or audio thread: stores switch paramIdx's value v; false when v switches nothing.
  bool StoreSwitch(int paramIdx, double v);

  double mDenormal = 1e-15; // anti-denormal offset, its sign flipped every processed sample
  std::atomic<double> mThreshold{0.0};      // dB
  std::atomic<double> mAttack{0.0};         // ms
  std::atomic<double> mRelease{0.0};        // ms
  std::atomic<double> mRatio{0.0};          //
  std::atomic<double> mMix{0.0};            // 0..1
  std::atomic<double> mOutputGain{0.0};     // linear
  std::atomic<int> mSidechain{0};           // 1: the detector reads the sidechain
  std::atomic<int> mProcessOn{0};           // 1: process, 0: copy
  std::atomic<int> mOversampling{0};        // factor, 0 or 2
  std::atomic<double> mMeterValue{0.0};     // audio thread to OnIdle
  double mMeterSent = 0.0;                  // main thread: the value the needle was last given
  std::atomic<int> mOversamplingLatency{0}; // 0 or 64
  // Counts the stores of the nine members above that the block routine reads every sample;
  // raised after each (release), so that a sample seeing an unchanged count may take the values
  // the last reads gave.
  std::atomic<std::uint64_t> mParamChanges{0};

  compressor mCompressor;
  VUClass mVu;
  maxiDelayline mDryDelayL;
  maxiDelayline mDryDelayR;
  OSAA mUpsampleL;
  OSAA mDownsampleL;
  OSAA mUpsampleR;
  OSAA mDownsampleR;
  svFilter mHighPass5L;
  svFilter mHighPass5R;
  svFilter mHighPass15L;
  svFilter mHighPass15R;

  // Working memory and remembered values of the block routine; none of it changes a result.
  TovrelWorkspace mWork;
  simd::Isa mIsa = simd::bestIsa();
  bool mHighPassesSetUp = false;
  double mHighPassRate = 0.0;
  SetUpInputs mLastSetUp; // the values of the gain computer's last set-ups; invalid after reset
  RememberedValue mAttackCoefficient;
  RememberedValue mReleaseCoefficient;
  RememberedValue mVuCoefficient;
  static constexpr int kShapeSteps = 64;
  double mShapeDecay[kShapeSteps + 1] = {}; // exp(-N / 441) for N = 1 to kShapeSteps; 1 at 0
  static constexpr double kDbToLog = 0.1151292546497; // dB to natural log: ln(10) / 20

  static_assert(std::atomic<double>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                    std::atomic<std::uint64_t>::is_always_lock_free,
                "the members the audio thread shares must be lock-free");
};

namespace iplug
{
// main thread: the framework's entry for making the plug-in object; constructs one Tovrel under
// the process-wide creation lock. Defined with the module glue.
Tovrel* MakePlug(const InstanceInfo& info);
} // namespace iplug
