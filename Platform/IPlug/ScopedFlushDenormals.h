#pragma once

#include <xmmintrin.h>

namespace iplug
{

// For its lifetime the SSE unit flushes subnormal results to zero and reads subnormal operands
// as zero (MXCSR's FTZ and DAZ bits), as audio processing wants: every operation that meets a
// subnormal otherwise takes a slow path. The host's MXCSR comes back, as it was, when the guard
// ends; its rounding mode and exception masks stay in force throughout. Audio thread.
class ScopedFlushDenormals
{
public:
  ScopedFlushDenormals() : mSaved(_mm_getcsr())
  {
    _mm_setcsr(mSaved | kFlushToZero | kZeroOperands);
  }
  ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

  static constexpr unsigned kFlushToZero = 0x8000;  // MXCSR bit 15, FTZ
  static constexpr unsigned kZeroOperands = 0x0040; // MXCSR bit 6, DAZ

private:
  unsigned mSaved;
};

} // namespace iplug
