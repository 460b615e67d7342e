#pragma once

#include "SimdLanes.h"

// The math library's log, exp and tan over many values at once, through the vector variants of
// glibc's vector math library (libmvec) for the instruction set the caller picks. A vector
// result is within a few units in the last place of the scalar call's (at most 2e-15 relative,
// tested on every set this processor runs). A value outside the range in which that is tested
// (see each function) takes the scalar call, so its result is the scalar call's bit for bit;
// Isa::Scalar makes every result the scalar call's. x and y may be the same array. Audio thread;
// no allocation.
namespace vectormath
{

// y[i] = log(x[i]) for i < n; the vector routine for positive normal x.
void log(const double* x, double* y, int n, simd::Isa isa);

// y[i] = exp(x[i]) for i < n; the vector routine for x in [-708, 709], where the result is a
// normal number.
void exp(const double* x, double* y, int n, simd::Isa isa);

// y[i] = tan(x[i]) for i < n; the vector routine for |x| <= 2^30.
void tan(const double* x, double* y, int n, simd::Isa isa);

} // namespace vectormath
