#include "VUClass.h"

#include <cmath>

double VUClass::Coefficient(double sampleRate)
{
  // ln(0.01): any distance to a fixed target shrinks to 1 % in 0.3 s.
  return std::exp(-4.60517018599 / (sampleRate * 0.3));
}

double VUClass::Process(double input, double sampleRate)
{
  return Step(input, Coefficient(sampleRate));
}
