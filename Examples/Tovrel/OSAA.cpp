#include "OSAA.h"

#include <algorithm>
#include <cstring>

void OSAA::storeCoefficients()
{
  // The sums read the constant table; the member only has to show it once a call has run.
  if (std::memcmp(table.data(), coefficients.data(), sizeof table) != 0)
    std::memcpy(coefficients.data(), table.data(), sizeof table);
}

double OSAA::process(double x)
{
  denormal = -denormal;
  storeCoefficients();
  std::copy_backward(history.begin(), history.end() - 1, history.end());
  history[0] = x + denormal;

  // One running sum in ascending k, pairing tap k with its mirror 128 - k.
  double y = table[0] * (history[0] + history[128]);
  for (int k = 1; k <= 63; ++k)
    y += table[k] * (history[k] + history[128 - k]);
  y += table[64] * history[64];
  return y - denormal;
}
