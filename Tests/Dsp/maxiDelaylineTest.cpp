/*
 * Checks the delay line by feeding it numbered inputs and looking up which earlier number each
 * step returns. A schedule may change the length between calls of dl(), which shows how old
 * entries come back or are dropped when the loop shrinks or grows. Further tests look straight
 * into the buffer, send non-finite values through it, and pin the memory layout and the ability to
 * copy a line in mid-run.
 */
#include "maxiDelayline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

namespace
{

// Step n (counted from 1) stores the input n; the expectations say which input comes back.
struct Segment
{
  int size;
  int steps;
};

struct Expectation
{
  int from;  // first step, counted from 1
  int to;    // last step
  int delay; // step n returns input n - delay; 0 means it returns 0.0
};

struct ScheduleCase
{
  const char* name;
  std::vector<Segment> schedule;
  std::vector<Expectation> expected;
};

constexpr int kMaxInt = std::numeric_limits<int>::max();

// In ShorterAfter30Steps the inputs 1 to 30 fill entries 0 to 29. Length 10 then wraps to entry 0,
// so steps 31 to 40 return inputs 1 to 10, a delay of 30, before the delay settles at 10. In
// LongerAfter100Steps the loop runs on past entry 63 at step 129 into 64 entries not yet written,
// hence the zeros up to step 192. Lengths below 1 act like length 1.
const ScheduleCase kScheduleCases[] = {
    {"Length64", {{64, 200}}, {{1, 64, 0}, {65, 200, 64}}},
    {"Length1", {{1, 50}}, {{1, 1, 0}, {2, 50, 1}}},
    {"Length0", {{0, 50}}, {{1, 1, 0}, {2, 50, 1}}},
    {"LengthMinus5", {{-5, 50}}, {{1, 1, 0}, {2, 50, 1}}},
    {"Length44100", {{44100, 88300}}, {{1, 44100, 0}, {44101, 88300, 44100}}},
    {"ShorterAfter30Steps", {{64, 30}, {10, 100}}, {{1, 30, 0}, {31, 40, 30}, {41, 130, 10}}},
    {"LongerAfter100Steps",
     {{64, 100}, {128, 300}},
     {{1, 64, 0}, {65, 128, 64}, {129, 192, 0}, {193, 400, 128}}},
    // Above the capacity the length is limited to it: the buffer is never overrun.
    {"Length44101", {{44101, 88300}}, {{1, 44100, 0}, {44101, 88300, 44100}}},
    {"LengthMaxInt", {{kMaxInt, 88300}}, {{1, 44100, 0}, {44101, 88300, 44100}}},
    {"CapacityThenAbove", {{44100, 50000}, {50000, 50000}}, {{44101, 100000, 44100}}},
};

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
  *os << c.name;
}

class Schedule : public ::testing::TestWithParam<ScheduleCase>
{
};

TEST_P(Schedule, ReturnsTheInputOfTheGivenEarlierStep)
{
  const ScheduleCase& c = GetParam();
  // On the heap because one line takes 352824 bytes, which is a lot for a stack frame.
  auto line = std::make_unique<maxiDelayline>();
  std::vector<double> out(1, 0.0); // out[n] is what step n returned
  for (const Segment& s : c.schedule)
  {
    for (int i = 0; i < s.steps; ++i)
    {
      // Because of the extra element in front, the size before the push is the number of the
      // coming step, 1 on the first pass.
      const double input = static_cast<double>(out.size());
      out.push_back(line->dl(input, s.size));
      ASSERT_EQ(line->lastOutput, out.back());
      // The position has already moved past the entry just used, so it is at least 1 here and may
      // equal the capacity; wrapping is left to the next call.
      ASSERT_GE(line->position, 1);
      ASSERT_LE(line->position, maxiDelayline::capacity);
    }
  }
  for (const Expectation& e : c.expected)
    for (int n = e.from; n <= e.to; ++n)
      ASSERT_EQ(out.at(n), e.delay == 0 ? 0.0 : n - e.delay) << "step " << n;
  EXPECT_EQ(line->gain, 1.0f) << "the member behind the buffer is intact";
}

INSTANTIATE_TEST_SUITE_P(Cases, Schedule, ::testing::ValuesIn(kScheduleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(maxiDelayline, FullLengthUsesEveryEntry)
{
  auto line = std::make_unique<maxiDelayline>();
  for (int n = 1; n <= maxiDelayline::capacity; ++n)
    line->dl(n, maxiDelayline::capacity);
  for (int i = 0; i < maxiDelayline::capacity; ++i)
    ASSERT_EQ(line->buffer[i], i + 1.0) << "entry " << i;
}

TEST(maxiDelayline, NonFiniteInputComesOutOnceOneDelayLater)
{
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf})
  {
    auto line = std::make_unique<maxiDelayline>();
    for (int n = 1; n <= 300; ++n)
    {
      // Input 10 returns at step 10 + 64 = 74. Finite values afterwards show that the output is
      // not fed back into the buffer.
      const double y = line->dl(n == 10 ? bad : 0.5, 64);
      if (n == 74)
      {
        ASSERT_EQ(std::isnan(y), std::isnan(bad)) << "step 74";
      }
      ASSERT_EQ(std::isfinite(y), n != 74) << "step " << n;
    }
  }
}

TEST(maxiDelayline, StoresInputTimesUnitGainExactly)
{
  auto line = std::make_unique<maxiDelayline>();
  // 3.0000000000000004 is the next double above 3, so a detour through float would lose it. The
  // signs are compared separately because -0.0 == 0.0.
  const double values[] = {0.1, -1e-300, 1e300, -0.0, 3.0000000000000004};
  for (double v : values)
    line->dl(v, 64);
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(std::signbit(line->buffer[i]), std::signbit(values[i]));
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(line->buffer[i], values[i]);
}

TEST(maxiDelayline, IsAPlainValueWithTheMembersInOrder)
{
  static_assert(std::is_trivially_copyable_v<maxiDelayline>);
  static_assert(std::is_standard_layout_v<maxiDelayline>);
  static_assert(std::is_same_v<decltype(maxiDelayline::position), std::int32_t>);
  static_assert(std::is_same_v<decltype(maxiDelayline::gain), float>);
  static_assert(offsetof(maxiDelayline, position) == 0);
  static_assert(offsetof(maxiDelayline, lastOutput) == 8);
  static_assert(offsetof(maxiDelayline, buffer) == 16);
  // The 4-byte position is padded to 8 so that the doubles are aligned, and the float at the end
  // is padded likewise, which gives the last 8 bytes of the size.
  static_assert(offsetof(maxiDelayline, gain) == 16 + 44100 * 8);
  static_assert(sizeof(maxiDelayline) == 16 + 44100 * 8 + 8);

  auto fresh = std::make_unique<maxiDelayline>();
  EXPECT_EQ(fresh->position, 0);
  EXPECT_EQ(fresh->lastOutput, 0.0);
  EXPECT_EQ(fresh->gain, 1.0f);
  for (double v : fresh->buffer)
    ASSERT_EQ(v, 0.0);

  auto a = std::make_unique<maxiDelayline>();
  for (int n = 1; n <= 100; ++n)
    a->dl(n, 64);
  // Copied with the loop partly through its second round; equal outputs for 200 more steps show
  // that the copy carries the whole state and shares none.
  auto b = std::make_unique<maxiDelayline>(*a);
  for (int n = 101; n <= 300; ++n)
    ASSERT_EQ(a->dl(n, 64), b->dl(n, 64));
}

} // namespace
