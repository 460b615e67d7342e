#pragma once

#include "SimdLanes.h"

// The block routine's detector for many samples at once: the offset taken out of the main
// inputs, the detector source, the signed mean of its two channels and the detector shaping,
// each sample exactly as the routine computes it one at a time.
namespace detector
{

// The detector shaping of one value: det times C, the value that N = ceil(det) one-pole steps of
// 1/441 reach from 1 toward T = 1 - (det + 192) r, in closed form so that the cost does not grow
// with det; zero, negative and NaN detectors pass unshaped. decay holds exp(-N / 441) for N = 1
// to steps (the math library's bits) and 1 at 0. Any thread.
double shape(double det, double r, const double* decay, int steps);

// What one batch reads: sample i of the chunk.
struct Inputs
{
  const double* inL; // the main inputs
  const double* inR;
  const double* scL; // the sidechain inputs, read where sidechain[i] is 1
  const double* scR;
  const double* sidechain; // 1.0 where the sample reads "External Sidechain" on, else 0.0
  const double* ratio;     // "Ratio" as the sample read it
  double d0;               // the offset of sample 0; it flips every sample
};

// For i < n: lo[i] = inL[i] - d and ro[i] = inR[i] - d with d = d0 for even i and -d0 for odd i;
// magnitude[i] = |shape(det, ratio[i])| for det = (scL[i] + scR[i]) * 0.5 where sidechain[i] is 1
// and (lo[i] + ro[i]) * 0.5 else. Registers whose detectors all lie at or below 1 (the common
// case: N = 1) are shaped in lanes, the others one value at a time. Audio thread.
void run(const Inputs& in, const double* decay, int steps, double* lo, double* ro,
         double* magnitude, int n, simd::Isa isa);

} // namespace detector
