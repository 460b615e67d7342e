#pragma once

#include "HalfBandBatch.h"

// The block routine's working memory. The routine runs a block in chunks of up to kFrames
// samples and each chunk in passes: the reads of every per-sample value in the routine's order
// with the detector and the gain computer's set-ups; the envelope; the levels and gains; the gain
// stage; the 5 Hz sections; the saturator's tangents; the rest of the wet chain, the mix and the
// meter. These arrays carry the values from pass to pass; they live inside the plug-in object,
// so the audio path never allocates.
struct TovrelWorkspace
{
  static constexpr int kFrames = halfband::kMaxFrames;

  // The gain computer's ratio, threshold and knee from sample `start` of the chunk on, until the
  // next run starts: the set-ups of a sample reach the gain of the next one.
  struct KneeRun
  {
    int start;
    double ratio;
    double thresholdDb;
    double kneeWidth;
    double kneeLow;
    double kneeHigh;
  };

  // First pass, per sample.
  double inL[kFrames];        // the main inputs as they came
  double inR[kFrames];        //
  double inLo[kFrames];       // with the anti-denormal offset taken out
  double inRo[kFrames];       //
  double outOffset[kFrames];  // the offset the outputs carry (mDenormal after its flip)
  double detector[kFrames];   // the shaped detector value the gain computer steps on
  double attack[kFrames];     // the envelope's coefficients for this sample's step
  double release[kFrames];    //
  double outputGain[kFrames]; // "Output" as this sample read it
  double mix[kFrames];        // "Mix" as this sample read it
  int oversampling[kFrames];  // factor as this sample read it
  int processOn[kFrames];     // "Bypass" as this sample's output step read it
  KneeRun knee[kFrames + 1];
  int kneeRuns;
  bool lastSampleDerivedKnee; // the chunk's last set-ups changed the knee

  // The envelope after each step, then in place its log; the gain in dB, then in place the
  // linear gain.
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

  // The 5 Hz sections' outputs, left then right, and their tangents.
  double u[2 * kFrames];
  double tanU[2 * kFrames];
};
