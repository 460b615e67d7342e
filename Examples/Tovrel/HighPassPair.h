#pragma once

#include "SimdLanes.h"
#include "svFilter.h"

// Vector values cross only inline functions (see SimdLanes.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// svFilter sections stepped side by side, one in each lane of a register of W doubles. Each lane
// computes svFilter::step's expression in its order, so outputs and states are the sections' own
// steps bit for bit; the recursions share the instructions and run at the latency of one. Loaded
// from the sections and stored back into them. Audio thread; no state of its own beyond the copy.
// A register wider than SSE2's is used only inside functions compiled for its instruction set
// (see SimdLanes.h).
template <class V, int W>
class HighPassLanes
{
public:
  // The sections in lane order.
  template <class... Sections>
  TOVREL_SIMD_INLINE explicit HighPassLanes(const Sections&... s)
      : a1{s.a1...}, a2{s.a2...}, a3{s.a3...}, m0{s.m0...}, m1{s.m1...}, m2{s.m2...},
        ic1eq{s.ic1eq...}, ic2eq{s.ic2eq...}
  {
    static_assert(sizeof...(Sections) == W, "one section per lane");
  }

  // Every section's step: lane k of x is section k's input; returns the outputs.
  TOVREL_SIMD_INLINE V step(V x)
  {
    const V t = x - ic2eq;
    const V band = a1 * ic1eq + a2 * t;
    const V low = a3 * t + (a2 * ic1eq + ic2eq);
    ic1eq = 2 * band - ic1eq;
    ic2eq = 2 * low - ic2eq;
    return (m0 * x + m1 * band) + m2 * low;
  }

  // Puts the states back into the sections, given in lane order (the coefficients are theirs
  // already).
  template <class... Sections>
  TOVREL_SIMD_INLINE void storeStates(Sections&... s) const
  {
    static_assert(sizeof...(Sections) == W, "one section per lane");
    int k = 0;
    ((s.ic1eq = ic1eq[k], s.ic2eq = ic2eq[k], ++k), ...);
  }

private:
  V a1, a2, a3, m0, m1, m2;
  V ic1eq, ic2eq;
};

// Two sections (the left and the right channel) in SSE2's register.
using HighPassPair = HighPassLanes<simd::Double2, 2>;

// Four sections in AVX's register: in functions with target("avx2") or wider.
using HighPassQuad = HighPassLanes<simd::Double4, 4>;

#pragma GCC diagnostic pop
