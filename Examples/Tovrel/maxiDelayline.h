#pragma once

#include <array>
#include <cstdint>

// Circular delay line with room for 44 100 samples; the length is passed with every step. The
// memory is part of the object, allocated with its owner and never at run time.
class maxiDelayline
{
public:
  static constexpr int capacity = 44100;

  // Returns the sample stored `size` steps earlier and stores `input` in its place. Lengths of 1
  // or less give a one-sample delay; lengths above the capacity are limited to it. Audio thread.
  double dl(double input, int size);

  std::int32_t position = 0; // entry the next step uses, unless it has reached the step's length
  double lastOutput = 0.0;
  std::array<double, capacity> buffer{};
  float gain = 1.0f; // applied to every input before it is stored; nothing changes it
};

inline double maxiDelayline::dl(double input, int size)
{
  if (size > capacity) // a longer length would run past the buffer
    size = capacity;
  const int index = position < size ? position : 0;
  lastOutput = buffer[index]; // read before the write: the entry gives up its old sample first
  buffer[index] = input * static_cast<double>(gain);
  position = index + 1;
  return lastOutput;
}
