/*
 * Draws and erases one terminal line, with shown gating both: a total of 0 keeps it false, which
 * also spares update a division by zero.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace tovrel
{

ProgressBar::ProgressBar(uint64_t totalWork, uint64_t threshold)
    : total(totalWork), shown(totalWork >= threshold && totalWork > 0 && isatty(STDERR_FILENO))
{
}

ProgressBar::~ProgressBar()
{
  finish();
}

void ProgressBar::update(uint64_t done)
{
  if (!shown)
    return;
  const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
  if (percent == lastPercent)
    return;
  lastPercent = percent;
  constexpr int width = 40;
  char bar[width + 1];
  for (int i = 0; i < width; ++i)
    bar[i] = i < percent * width / 100 ? '#' : '-';
  bar[width] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
  std::fflush(stderr);
}

void ProgressBar::finish()
{
  if (!shown)
    return;
  // 48 spaces cover the 47 columns of the bar: 40 cells, two brackets, a space and a
  // four-character percentage.
  std::fprintf(stderr, "\r%*s\r", 48, "");
  std::fflush(stderr);
  shown = false;
}

} // namespace tovrel
