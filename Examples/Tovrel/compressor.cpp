/*
 * Scales a sample by the computed gain and turns times into smoothing coefficients.
 */
#include "compressor.h"

#include <cmath>

double compressor::process(double x)
{
  computeGainDb(x);
  return x * std::exp(gainDb * 0.1151292546497); // dB to a linear factor
}

double compressor::timeCoefficient(double ms, double rate)
{
  // 5 ms at 44 100 Hz is 220.5 samples, so 0.01^(1 / 220.5) = 0.97933.
  return std::pow(0.01, 1 / (ms * rate * 0.001));
}

void compressor::setAttack(double ms)
{
  attackCoef = timeCoefficient(ms, sampleRate);
}

void compressor::setRelease(double ms)
{
  releaseCoef = timeCoefficient(ms, sampleRate);
}
