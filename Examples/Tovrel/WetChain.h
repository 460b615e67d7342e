#pragma once

#include "SimdLanes.h"
#include "VUClass.h"
#include "svFilter.h"

// The block routine's wet chain over a chunk: the 5 Hz sections, the saturator (its tangents
// through VectorMath), the 15 Hz sections, output gain, mix, the output step and the meter, each
// stage in the order of the routine's single steps. The sections step without their reset of a
// state that is no longer finite (svFilter::step): such a state stays so, and a caller checks the
// states afterwards.
namespace wetchain
{

// What one chunk reads and writes: sample i of the chunk.
struct Chunk
{
  const double* xL; // the gain stage's outputs
  const double* xR;
  const double* dryL; // the dry signal
  const double* dryR;
  const double* outputGain; // "Output" as the sample read it
  const double* mix;        // "Mix" as the sample read it
  const double* gain;       // the linear gain, the meter's input
  const int* processOn;     // "Bypass" as the sample's output step read it
  double offset;            // the offset of sample 0; it flips every sample
  const double* inL;        // the inputs, copied where processOn is 0
  const double* inR;
  double* outL;
  double* outR;
  // Working memory: of 2 n values, the 5 Hz outputs (left then right) and their tangents, which
  // the saturator's outputs then replace; of n values each, the 15 Hz outputs.
  double* u;
  double* tanU;
  double* wetL;
  double* wetR;
};

// The four sections, in the order 5 Hz left, right, 15 Hz left, right.
struct Sections
{
  svFilter& highPass5L;
  svFilter& highPass5R;
  svFilter& highPass15L;
  svFilter& highPass15R;
};

// Sample i's output step on its mix: the mix less the offset after its flip (-d, so that each
// output carries +d; for a chunk that starts at d0, -d0 for even i and d0 for odd i), or, where
// "Bypass" went to 0 during the block, a copy of the input, read before its output is written as
// the host may pass one buffer for both. Returns the meter's input: the gain, or 0.0 for a copy.
// Audio thread.
TOVREL_SIMD_INLINE double outputStep(const Chunk& c, int i, simd::Double2 mixed)
{
  if (c.processOn[i] == 1)
  {
    const simd::Double2 out = mixed - (i % 2 == 0 ? -c.offset : c.offset);
    c.outL[i] = out[0];
    c.outR[i] = out[1];
    return c.gain[i];
  }
  const double copyL = c.inL[i];
  const double copyR = c.inR[i];
  c.outL[i] = copyL;
  c.outR[i] = copyR;
  return 0.0;
}

// Output gain, mix and output step of sample i on the 15 Hz outputs y (left, right); returns the
// meter's input as outputStep does. Audio thread.
TOVREL_SIMD_INLINE double mixAndOutput(const Chunk& c, int i, simd::Double2 y)
{
  const simd::Double2 wet = y * c.outputGain[i];
  // The dry weight is 1.001 - m: a thousandth of the dry signal stays at full mix.
  const double m = c.mix[i];
  const simd::Double2 mixed = m * wet + (1.001 - m) * simd::Double2{c.dryL[i], c.dryR[i]};
  return outputStep(c, i, mixed);
}

// Samples 0 to n - 1 (n at most the working memory's length); steps the sections and vu (with
// the coefficient vuCoefficient) and returns the meter value after the last sample, 0.0 for
// n = 0. The 5 Hz sections run a little ahead of the rest, their tangents taken between; where
// isa has AVX2, a 5 Hz step and a 15 Hz step share one register; the saturator, the mix and the
// output step run in registers of isa over many samples. Audio thread.
double run(const Chunk& c, const Sections& s, VUClass& vu, double vuCoefficient, int n,
           simd::Isa isa);

} // namespace wetchain
