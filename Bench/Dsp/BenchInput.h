#pragma once

#include <array>
#include <cstddef>

// A fixed block of audio-like samples (noise within +-1 under a slow envelope), so that the
// steps see changing input and take both branches, and the compiler cannot fold them.
struct BenchInput
{
  static constexpr std::size_t size = 4096; // a power of two: the wrap is a mask

  static const std::array<double, size>& samples();

  double operator[](std::size_t i) const { return block[i & (size - 1)]; }

  const std::array<double, size>& block = samples();
};
