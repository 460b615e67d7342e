#pragma once

#include "SimdLanes.h"
#include "svFilter.h"

// Two svFilter sections stepped side by side, one in each lane of a register. Each lane computes
// svFilter::step's expression in its order, so outputs and states are the two sections' own
// steps bit for bit; the two recursions share the instructions and run at the latency of one.
// Loaded from the sections and stored back into them. Audio thread; no state of its own beyond
// the copy.
class HighPassPair
{
public:
  HighPassPair(const svFilter& left, const svFilter& right)
      : a1{left.a1, right.a1}, a2{left.a2, right.a2}, a3{left.a3, right.a3}, m0{left.m0, right.m0},
        m1{left.m1, right.m1}, m2{left.m2, right.m2}, ic1eq{left.ic1eq, right.ic1eq},
        ic2eq{left.ic2eq, right.ic2eq}
  {
  }

  // Both sections' step: x holds the left and the right input; returns both outputs.
  simd::Double2 step(simd::Double2 x)
  {
    const simd::Double2 t = x - ic2eq;
    const simd::Double2 band = a1 * ic1eq + a2 * t;
    const simd::Double2 low = a3 * t + (a2 * ic1eq + ic2eq);
    ic1eq = 2 * band - ic1eq;
    ic2eq = 2 * low - ic2eq;
    return (m0 * x + m1 * band) + m2 * low;
  }

  // Puts the states back into the sections (the coefficients are theirs already).
  void storeStates(svFilter& left, svFilter& right) const
  {
    left.ic1eq = ic1eq[0];
    left.ic2eq = ic2eq[0];
    right.ic1eq = ic1eq[1];
    right.ic2eq = ic2eq[1];
  }

private:
  simd::Double2 a1, a2, a3, m0, m1, m2;
  simd::Double2 ic1eq, ic2eq;
};
