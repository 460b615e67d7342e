#pragma once

// VU needle ballistics: a one-pole smoother of 300 ms at the host rate that aims 1.25 % past its
// input in the direction of travel, so it reaches the input in finitely many steps and then
// crosses it on every step. Plain value.
class VUClass
{
public:
  // One step on the magnitude of input at sampleRate (Hz); returns the new needle value. Audio
  // thread.
  double Process(double input, double sampleRate);

  double needle = 1.0; // on the input's linear scale; 1.0 is no gain reduction
};
