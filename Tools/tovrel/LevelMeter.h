#pragma once

// Peak and RMS of a signal over all its channels, in dBFS (full scale is 1.0), and the counts of
// samples beyond full scale and of NaNs and infinities, which the levels leave out.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrel
{

class LevelMeter
{
public:
  void add(const double* samples, size_t count);

  double peakDb() const;
  double rmsDb() const;
  uint64_t overs() const { return beyondFullScale; }
  uint64_t nonFinite() const { return notFinite; }

private:
  double peak = 0.0;
  double sumOfSquares = 0.0;
  uint64_t count = 0;
  uint64_t beyondFullScale = 0;
  uint64_t notFinite = 0;
};

// "-3.0 dBFS", or "-inf dBFS" for silence.
std::string formatDb(double db);

} // namespace tovrel
