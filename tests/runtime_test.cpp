// The run time: number conversion, rounding, the heap pool.
#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "tests/support/reader_harness.h"

namespace {

// The value is signed 16 bits: 32767 passes and 32768 is refused. Blanks may lead but not trail,
// so "  7" is 7 and "5 " fails. A $ starts hexadecimal digits, so $0C is 12, and a sign, $ or
// blanks with no digit after them are refused.
TEST(TextToInt, FollowsTheRunTimeRules) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"18", true, 18},         {"  7", true, 7},    {"+5", true, 5},     {"-1", true, -1},
      {"$0C", true, 12},        {"$ff", true, 255},  {"000001", true, 1}, {"32767", true, 32767},
      {"-32768", true, -32768}, {"32768", false, 0}, {"abc", false, 0},   {"1x", false, 0},
      {"5 ", false, 0},         {"", false, 0},      {"  ", false, 0},    {"$", false, 0},
      {"-", false, 0},          {"$G", false, 0},    {"1.5", false, 0}};
  for (const auto& c : cases) {
    std::int16_t v = 0;
    EXPECT_EQ(textToInt(c.text, v), c.ok) << '"' << c.text << '"';
    // A refused text is judged by the return value alone; what v then holds is not part of the
    // rule.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(roundHalfAway(12.5), 13);
  EXPECT_EQ(roundHalfAway(-12.5), -13);
  EXPECT_EQ(roundHalfAway(12.49), 12);
  EXPECT_EQ(roundHalfAway(0.5), 1);
}

TEST(HeapPool, HoldsExactly4000BytesAndReusesReleasedSpace) {
  startToolkit();
  void* a = heapAllocate(2000);
  void* b = heapAllocate(2000);
  EXPECT_EQ(heapBytesInUse(), 4000u);
  heapRelease(a, 2000);
  // The pool was full, so these two can only fit in the 2000 bytes that a gave back, split in
  // halves.
  void* c = heapAllocate(1000);
  void* d = heapAllocate(1000);
  EXPECT_NE(c, nullptr);
  EXPECT_NE(d, nullptr);
  heapRelease(b, 2000);
  heapRelease(c, 1000);
  heapRelease(d, 1000);
  EXPECT_EQ(heapBytesInUse(), 0u);
  void* whole = heapAllocate(4000); // the freed pieces joined again
  EXPECT_NE(whole, nullptr);
  // whole fills the pool, so even one byte more ends the program with code 203.
  EXPECT_EQ(catchHalt([] { heapAllocate(1); }), 203);
}

TEST(ExitHandlers, RunLastRegisteredFirstOnEveryEnd) {
  startToolkit();
  static std::string order;
  // The static string outlives a run of the test, so it is emptied in case the test is repeated in
  // one process.
  order.clear();
  addExitHandler([] { order += 'a'; });
  addExitHandler([] { order += 'b'; });
  EXPECT_EQ(catchHalt([] { haltProgram(7); }), 7);
  EXPECT_EQ(order, "ba");
}

} // namespace
