#include "compressor.h"

#include <cmath>

double compressor::process(double x)
{
  computeGainDb(x);
  return x * std::exp(gainDb * 0.1151292546497); // dB to a linear factor
}

void compressor::setAttack(double ms)
{
  attackCoef = std::pow(0.01, 1 / (ms * sampleRate * 0.001));
}

void compressor::setRelease(double ms)
{
  releaseCoef = std::pow(0.01, 1 / (ms * sampleRate * 0.001));
}
