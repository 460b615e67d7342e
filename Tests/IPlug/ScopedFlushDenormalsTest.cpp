// The processing guard: subnormal results and operands read as zero while it lives, and the
// floating-point mode it found, whatever that was, back after it.

#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace
{

using iplug::ScopedFlushDenormals;

constexpr unsigned kFlush =
    ScopedFlushDenormals::kFlushToZero | ScopedFlushDenormals::kZeroOperands;

// x / 2, computed at run time under the mode in force.
double Halve(double x)
{
  volatile double v = x;
  return v * 0.5;
}

TEST(ScopedFlushDenormals, FlushesWhileItLivesAndPutsEveryModeBack)
{
  const unsigned original = _mm_getcsr();
  // The default mode, the mode with either flag already set, and other rounding modes.
  const unsigned modes[] = {0x1f80u, 0x1f80u | ScopedFlushDenormals::kFlushToZero,
                            0x1f80u | ScopedFlushDenormals::kZeroOperands, 0x1f80u | 0x2000u,
                            0x1f80u | 0x6000u};
  for (unsigned mode : modes)
  {
    _mm_setcsr(mode);
    {
      const ScopedFlushDenormals guard;
      EXPECT_EQ(_mm_getcsr(), mode | kFlush) << std::hex << mode;
      EXPECT_EQ(Halve(4e-308), 0.0) << "a subnormal result flushes";
      volatile double subnormal = 1e-310;
      EXPECT_EQ(subnormal * 1e10, 0.0) << "a subnormal operand reads as zero";
    }
    const unsigned after = _mm_getcsr();
    _mm_setcsr(original);
    EXPECT_EQ(after, mode) << std::hex << mode;
  }
  EXPECT_GT(Halve(4e-308), 0.0) << "outside the guard subnormals are kept";
}

} // namespace
