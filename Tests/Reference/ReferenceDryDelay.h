#pragma once

#include <deque>

namespace reference
{

// The dry signal's delay of 64 samples as a plain first-in first-out queue. The plug-in's line
// always runs with that one length, so this is all of its behaviour.
class ReferenceDryDelay
{
public:
  static constexpr int length = 64;

  double step(double input)
  {
    const double out = line.front();
    line.pop_front();
    line.push_back(input * static_cast<double>(gain));
    return out;
  }

  float gain = 1.0f;
  std::deque<double> line = std::deque<double>(length, 0.0);
};

} // namespace reference
