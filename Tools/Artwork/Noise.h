// A small fixed-seed generator for textures, so that every run draws the same grain.
#pragma once

#include <cstdint>

namespace artwork
{

class Noise
{
public:
  explicit Noise(uint64_t seed) : mState(seed ? seed : 0x9e3779b97f4a7c15ull) {}

  // Uniform in [0, 1).
  double Next()
  {
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    return double(mState >> 11) * (1.0 / 9007199254740992.0);
  }

  // Uniform in [-1, 1).
  double Signed() { return Next() * 2.0 - 1.0; }

private:
  uint64_t mState;
};

} // namespace artwork
