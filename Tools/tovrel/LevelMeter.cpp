/*
 * Gathers a running peak and sum of squares over calls to add, and converts them to decibels only
 * when asked.
 */
#include "LevelMeter.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tovrel
{

namespace
{

double toDb(double linear)
{
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

} // namespace

void LevelMeter::add(const double* samples, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    // A single NaN added to the sum would stay in it for good.
    if (!std::isfinite(samples[i]))
    {
      ++notFinite;
      continue;
    }
    const double magnitude = std::fabs(samples[i]);
    if (magnitude > peak)
      peak = magnitude;
    if (magnitude > 1.0)
      ++beyondFullScale;
    sumOfSquares += samples[i] * samples[i];
    ++count;
  }
}

double LevelMeter::peakDb() const
{
  return toDb(peak);
}

double LevelMeter::rmsDb() const
{
  // Without samples the level is 0, which toDb turns into minus infinity. A constant 0.5 gives
  // about -6.0 dB.
  return toDb(count ? std::sqrt(sumOfSquares / static_cast<double>(count)) : 0.0);
}

std::string formatDb(double db)
{
  if (std::isinf(db))
    return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f dBFS", db);
  return text;
}

} // namespace tovrel
