#pragma once

#include "HalfBandBatch.h"

// The block routine's working memory. The routine runs a block in chunks of up to kFrames
// samples and each chunk in passes: the first reads every per-sample value in the routine's
// order and runs the gain computer, the second the gain stage, the third the wet chain, the mix
// and the meter. These arrays carry the values from pass to pass; they live inside the plug-in
// object, so the audio path never allocates.
struct TovrelWorkspace
{
  static constexpr int kFrames = halfband::kMaxFrames;

  // First pass, per sample.
  double inL[kFrames];        // the main inputs as they came
  double inR[kFrames];        //
  double inLo[kFrames];       // with the anti-denormal offset taken out
  double inRo[kFrames];       //
  double outOffset[kFrames];  // the offset the outputs carry (mDenormal after its flip)
  double gain[kFrames];       // linear gain of the gain computer
  double outputGain[kFrames]; // "Output" as this sample read it
  double mix[kFrames];        // "Mix" as this sample read it
  int oversampling[kFrames];  // factor as this sample read it
  int processOn[kFrames];     // "Bypass" as this sample's output step read it

  // Second pass: the gain stage's outputs and the dry signal.
  double xL[kFrames];
  double xR[kFrames];
  double dryL[kFrames];
  double dryR[kFrames];

  // The oversampler's signals at twice the rate, one array per phase of a pair.
  double upFirst[kFrames];
  double upSecond[kFrames];
  double downFirst[kFrames];
  double downSecond[kFrames];
  halfband::Scratch halfBand;
};
