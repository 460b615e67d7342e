/*
 * Pins down the behaviour of the WDL string, pointer list, buffer and mutex classes that other
 * code can lean on. The cases concentrate on the borders: null text, size caps, negative sizes,
 * indices out of range, and arguments that point into the object being changed. Each test builds
 * its own objects, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "WDL_HeapBuf.h"
#include "WDL_MutexLock.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace
{

TEST(WDLStringTest, SetAppendAndCaps)
{
  WDL_String s;
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.GetLength(), 0);
  s.Set("Threshold");
  s.Append(" dB");
  EXPECT_STREQ(s.Get(), "Threshold dB");
  // The second argument limits how many characters are taken: "abc" from the first call, then only
  // "x" from the second.
  s.Set("abcdef", 3);
  s.Append("xyz", 1);
  EXPECT_STREQ(s.Get(), "abcx");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
  s.Append(nullptr);
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(WDLStringTest, FormattingMeasuresFirstAndHonoursTheCap)
{
  WDL_String s;
  const std::string longText(500, 'q');
  // A cap of 0 means no limit: 500 letters, the bar and "42" make 503.
  s.SetFormatted(0, "%s|%d", longText.c_str(), 42);
  EXPECT_EQ(s.GetLength(), 503);
  // The cap counts the terminator, so 6 leaves five characters of "-12.3 dB", and a cap of 1
  // leaves none.
  s.SetFormatted(6, "%.1f dB", -12.34);
  EXPECT_STREQ(s.Get(), "-12.3");
  s.SetFormatted(1, "%d", 7);
  EXPECT_STREQ(s.Get(), "");
  s.Set("a");
  s.AppendFormatted(0, "%i", 5);
  EXPECT_STREQ(s.Get(), "a5");
}

TEST(WDLStringTest, ArgumentsMayPointIntoTheString)
{
  WDL_String s("ab");
  // Both arguments point at the old text, so the result has to be complete before that text is
  // overwritten or its memory moves.
  s.SetFormatted(64, "%s-%s", s.Get(), s.Get());
  EXPECT_STREQ(s.Get(), "ab-ab");
  s.Append(s.Get());
  EXPECT_STREQ(s.Get(), "ab-abab-ab");
  s.Set(s.Get() + 3);
  EXPECT_STREQ(s.Get(), "abab-ab");
}

TEST(WDLStringTest, SetLenGivesRoomToWriteInto)
{
  WDL_String s("abc");
  // Growing makes room but leaves the text alone. The length follows the terminator, so it stays 3
  // until strcpy writes nine characters.
  s.SetLen(10);
  EXPECT_EQ(s.GetLength(), 3);
  std::strcpy(s.Get(), "123456789");
  EXPECT_EQ(s.GetLength(), 9);
  s.SetLen(4);
  EXPECT_STREQ(s.Get(), "1234");
  s.Append("!");
  EXPECT_STREQ(s.Get(), "1234!");
  s.SetLen(-1);
  EXPECT_STREQ(s.Get(), "");
}

TEST(WDLPtrListTest, AddGetDeleteEmpty)
{
  // Keeps the number of living objects in a counter outside the list, which shows whether the list
  // deleted an object or merely dropped its pointer.
  struct Counted
  {
    explicit Counted(int* alive) : mAlive(alive) { ++*mAlive; }
    ~Counted() { --*mAlive; }
    int* mAlive;
  };
  int alive = 0;
  WDL_PtrList<Counted> list;
  Counted* first = list.Add(new Counted(&alive));
  Counted* second = list.Add(new Counted(&alive));
  list.Add(new Counted(&alive));
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Get(0), first);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Find(second), 1);
  list.Delete(1, true);
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(list.Find(second), -1);
  list.Delete(7, true);
  EXPECT_EQ(list.GetSize(), 2);
  // The pointer is saved first because Delete without the flag only removes the entry, and the
  // object must then be freed by hand.
  Counted* kept = list.Get(0);
  list.Delete(0); // not deleted
  EXPECT_EQ(alive, 2);
  delete kept;
  list.Empty(true);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(WDLBufTest, ResizeZeroFillsNewElements)
{
  WDL_TypedBuf<double> buf;
  EXPECT_EQ(buf.Get(), nullptr);
  double* p = buf.Resize(4);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(p[i], 0.0);
  p[0] = 3.0;
  // Growing keeps the old contents but may move them, so the value is read through the new pointer
  // and not through p.
  EXPECT_EQ(buf.Resize(8)[0], 3.0);
  EXPECT_EQ(buf.GetSize(), 8);
  buf.Resize(-2);
  EXPECT_EQ(buf.GetSize(), 0);

  WDL_HeapBuf heap;
  EXPECT_EQ(heap.GetSize(), 0);
  auto* bytes = static_cast<unsigned char*>(heap.Resize(16));
  EXPECT_EQ(heap.GetSize(), 16);
  EXPECT_EQ(bytes[15], 0);
}

TEST(WDLMutexTest, RecursiveForItsOwnerExclusiveForOthers)
{
  WDL_Mutex mutex;
  std::atomic<bool> otherGotIn{false};
  std::thread other;
  {
    WDL_MutexLock outer(&mutex);
    WDL_MutexLock inner(&mutex); // the same thread enters again without deadlock
    other = std::thread(
        [&]
        {
          WDL_MutexLock lock(&mutex);
          otherGotIn = true;
        });
    // Gives the other thread time to reach the lock and block there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIn.load());
  } // both levels released here
  // Joining inside the scope above would deadlock, since the other thread cannot finish until this
  // one lets the mutex go.
  other.join();
  EXPECT_TRUE(otherGotIn.load());
  WDL_MutexLock nullLock(nullptr); // a null mutex is a no-op
}

} // namespace
