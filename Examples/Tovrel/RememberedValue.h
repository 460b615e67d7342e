#pragma once

#include <bit>
#include <cstdint>

// The result of a pure math-library expression kept with the bits of its two arguments: asked
// again with the same bits it returns the same value without the call, so the result stays bit
// for bit what the call gives. Bits, not ==, decide: 0.0 and -0.0 can give different results.
// Plain value; audio thread.
class RememberedValue
{
public:
  template <class F>
  double operator()(double a, double b, F f)
  {
    const std::uint64_t ka = std::bit_cast<std::uint64_t>(a);
    const std::uint64_t kb = std::bit_cast<std::uint64_t>(b);
    if (!valid || ka != keyA || kb != keyB) [[unlikely]]
    {
      value = f(a, b);
      keyA = ka;
      keyB = kb;
      valid = true;
    }
    return value;
  }

private:
  std::uint64_t keyA = 0;
  std::uint64_t keyB = 0;
  double value = 0.0;
  bool valid = false;
};
