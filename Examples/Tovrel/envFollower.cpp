#include "envFollower.h"

#include <cmath>

void envFollower::init(int, double attackMs, double releaseMs, double holdMs, double rate)
{
  sampleRate = rate;
  // Coefficients that close 99 % of the distance to a constant input in the given time.
  attackCoef = std::pow(0.01, 1.0 / (sampleRate * attackMs * 0.001));
  releaseCoef = std::pow(0.01, 1.0 / (sampleRate * releaseMs * 0.001));
  holdSamples = holdLength(holdMs, sampleRate);
  envelope = 0.0;
  holdCounter = 0;
}
