#pragma once

// A progress bar on stderr, drawn only when stderr is a terminal and the work is long enough to
// wait for; scripts and logs never see it. Redrawn when the shown percentage changes.

#include <cstdint>

namespace tovrel
{

class ProgressBar
{
public:
  // Shown when stderr is a terminal and total is at least threshold.
  ProgressBar(uint64_t total, uint64_t threshold);
  ~ProgressBar();

  void update(uint64_t done);
  // Clears the bar's line.
  void finish();

private:
  uint64_t total;
  bool shown;
  int lastPercent = -1;
};

} // namespace tovrel
