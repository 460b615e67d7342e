#include <gtest/gtest.h>

#include "IGraphicsStructs.h"

using namespace iplug::igraphics;

TEST(IRECTTest, ContainsIsHalfOpen)
{
  const IRECT r(10, 20, 30, 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29.9f, 39.9f));
  EXPECT_FALSE(r.Contains(30, 25));
  EXPECT_FALSE(r.Contains(15, 40));
  EXPECT_FALSE(IRECT(5, 5, 5, 9).Contains(5, 6));
}
