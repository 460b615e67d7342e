/*
 * Builds, once and from a fixed seed, a block of noise whose level swings slowly between 0.1 and
 * 1.0.
 */
#include "BenchInput.h"

#include <cmath>
#include <random>

const std::array<double, BenchInput::size>& BenchInput::samples()
{
  static const std::array<double, size> block = []
  {
    std::array<double, size> s{};
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (std::size_t i = 0; i < size; ++i)
      s[i] = noise(rng) * (0.55 + 0.45 * std::sin(i * 0.003));
    return s;
  }();
  return block;
}
