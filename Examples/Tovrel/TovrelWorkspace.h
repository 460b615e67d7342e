#pragma once

#include "GainBatch.h"
#include "HalfBandBatch.h"

// The block routine's working memory. The routine runs a block in chunks of up to kFrames
// samples and each chunk in passes: the reads of every per-sample value in the routine's order;
// the gain computer's set-ups; the detector; the envelope; the levels and gains; the gain stage;
// the wet chain (the 5 Hz sections a little ahead of the rest, the saturator's tangents between),
// the mix and the meter. These arrays carry the values from pass to pass; they live
// inside the plug-in object, so the audio path never allocates.
struct TovrelWorkspace
{
  static constexpr int kFrames = halfband::kMaxFrames;

  // The gain computer's set-ups from sample `start` of the chunk on, until the next run starts:
  // the set-ups of a sample reach the envelope and the gain of the next one.
  struct Run
  {
    int start;
    double attack; // the envelope's coefficients
    double release;
    gainbatch::Knee knee;
  };

  // First pass, per sample: the values read, as the routine reads them.
  double sidechain[kFrames];  // 1.0 where "External Sidechain" read on, else 0.0
  double ratio[kFrames];      // "Ratio" as read
  double offset;              // mDenormal at the chunk's start; it flips every sample
  double inLo[kFrames];       // then: the main inputs with the anti-denormal offset taken out
  double inRo[kFrames];       //
  double detector[kFrames];   // the shaped detector's magnitude, which the envelope follows
  double outputGain[kFrames]; // "Output" as this sample read it
  double mix[kFrames];        // "Mix" as this sample read it
  int oversampling[kFrames];  // factor as this sample read it
  int processOn[kFrames];     // "Bypass" as this sample's output step read it
  Run runs[kFrames + 1];
  int runCount;
  bool lastSampleDerivedKnee; // the chunk's last set-ups derived the knee

  // The envelope after each step (first pass), then in place its log; the gain in dB, then in
  // place the linear gain.
  double level[kFrames];
  double gain[kFrames];

  // The gain stage's outputs and the dry signal.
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

  // The 5 Hz sections' outputs, left then right, and their tangents, then the saturator's
  // outputs; the 15 Hz sections' outputs.
  double u[2 * kFrames];
  double tanU[2 * kFrames];
  double wetL[kFrames];
  double wetR[kFrames];
};
