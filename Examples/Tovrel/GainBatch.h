#pragma once

#include "SimdLanes.h"

// The gain computer's gains for many levels at once: a run of samples that share one ratio,
// threshold and knee, as the block routine's gain pass has them. Each result is
// compressor::gainForLevel's for that level bit for bit: the lanes compute both of its branches
// in its order and keep the one the level picks, so no branch follows the waveform.
namespace gainbatch
{

struct Knee
{
  double ratio;
  double thresholdDb;
  double kneeWidth;
  double kneeLow;
  double kneeHigh;
};

// gainDb[i] = compressor::gainForLevel(logEnvelope[i] * 8.685889638065037, k ...) for i < n (the
// level in dB of an envelope whose natural log is logEnvelope[i]); slope gets the slope that the
// last of them leaves (unchanged for n = 0). The arrays may be the same. Audio thread.
void gains(const double* logEnvelope, double* gainDb, int n, const Knee& k, double& slope,
           simd::Isa isa);

} // namespace gainbatch
