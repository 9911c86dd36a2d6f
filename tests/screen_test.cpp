// Direct screen output: cell addressing, wrapping past column 80, centring, areas,
// blink control and the retrace wait of the colour adapter.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/support/reader_harness.h"
#include "toolkit/screen.h"

namespace {

ShortString s(const std::string& t) {
  return makeString(t);
}

TEST(Screen, AdapterDecidesSegmentAndRetraceWait) {
  const struct {
    Adapter adapter;
    std::uint16_t segment;
    bool retrace;
    bool ega;
  } cases[] = {{Adapter::Vga, ColourSegment, false, true},
               {Adapter::Ega, ColourSegment, false, true},
               {Adapter::Cga, ColourSegment, true, false},
               {Adapter::Mono, MonoSegment, false, false}};
  for (const auto& c : cases) {
    MachineConfig m;
    m.adapter = c.adapter;
    // Mode 7 is the monochrome text mode and mode 3 the 80-column colour one, so the start mode
    // has to agree with the adapter.
    m.startMode = c.adapter == Adapter::Mono ? 7 : 3;
    startToolkit(m);
    EXPECT_EQ(videoSegment, c.segment);
    EXPECT_EQ(waitForRetrace, c.retrace);
    EXPECT_EQ(isEgaOrBetter(), c.ega);
    EXPECT_EQ(isColourDisplay(), c.adapter != Adapter::Mono);
  }
}

// The background goes into the high four bits and the foreground is added below it: 15 on 1 is 1 x
// 16 + 15 = 0x1F. A foreground of 16 therefore reads as background 1.
TEST(Screen, MakeAttrJoinsColours) {
  EXPECT_EQ(makeAttr(15, 1), 0x1F);
  EXPECT_EQ(makeAttr(7, 0), 0x07);
  EXPECT_EQ(makeAttr(0, 3), 0x30);
  EXPECT_EQ(makeAttr(14, 0), 0x0E);
  EXPECT_EQ(makeAttr(16, 0), 0x10) << "no range test: a foreground above 15 sets background bits";
}

TEST(Screen, FastWriteRunsOnToTheNextRow) {
  startToolkit();
  // Columns 75 to 80 take six characters, A to F; the other four go on at column 1 of row 6.
  // Column 5 there keeps the start attribute 0x07.
  fastWrite(75, 5, 0x1E, s("ABCDEFGHIJ"));
  EXPECT_EQ(screenTextAt(75, 5, 6), "ABCDEF");
  EXPECT_EQ(screenTextAt(1, 6, 4), "GHIJ");
  EXPECT_EQ(screenAttr(80, 5), 0x1E);
  EXPECT_EQ(screenAttr(4, 6), 0x1E);
  EXPECT_EQ(screenAttr(5, 6), 0x07);
  // An empty string writes no cell, so not even the attribute changes.
  fastWrite(10, 10, 0x70, ShortString{});
  EXPECT_EQ(screenAttr(10, 10), 0x07);
}

TEST(Screen, WritePastVideoMemoryTouchesNothingOutside) {
  startToolkit();
  // 32 KB end at column 64 of row 205: a write from column 63 stores two cells and
  // drops the rest; a write on row 206 is dropped whole.
  fastWrite(1, 206, 0x70, s("XY"));
  fastWrite(63, 205, 0x70, s("ABCD"));
  // A cell is two bytes, character then attribute. The last four bytes are thus columns 63 and 64
  // of row 205, holding A and B, and the very last byte is B's attribute.
  EXPECT_EQ(videoMemory()[VideoMemorySize - 4], 'A');
  EXPECT_EQ(videoMemory()[VideoMemorySize - 2], 'B');
  EXPECT_EQ(videoMemory()[VideoMemorySize - 1], 0x70);
}

TEST(Screen, WriteAtUsesFirst80Characters) {
  startToolkit();
  // The b's start at character 81; had they been written, they would show on row 4.
  writeAt(1, 3, 14, 1, s(std::string(80, 'a') + std::string(20, 'b')));
  EXPECT_EQ(screenText(3), std::string(80, 'a'));
  EXPECT_EQ(screenText(4), std::string(80, ' '));
  EXPECT_EQ(screenAttr(1, 3), 0x1E);
}

TEST(Screen, WriteCenteredBetween) {
  // The start is left plus half the free columns, rounded down: for 1 to 80 and length 11, 69 / 2
  // = 34 gives column 35. A text wider than its area, as 15 in 10 to 20, starts at the left column
  // instead.
  const struct {
    int left, right, length, column;
  } cases[] = {
      {1, 80, 11, 35}, {1, 80, 12, 35}, {23, 64, 12, 38}, {1, 80, 80, 1}, {10, 20, 15, 10}};
  for (const auto& c : cases) {
    // A fresh screen for each case, or find would stop at an x left on row 2 by the case before.
    startToolkit();
    writeCenteredBetween(static_cast<std::uint8_t>(c.left), static_cast<std::uint8_t>(c.right), 2,
                         7, 0, s(std::string(static_cast<std::size_t>(c.length), 'x')));
    const std::string row = screenText(2);
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.column)
        << c.left << ".." << c.right << " length " << c.length;
  }
}

TEST(Screen, RepeatChar) {
  EXPECT_EQ(repeatChar(0, 'x').length, 0);
  EXPECT_EQ(text(repeatChar(3, 'x')), "xxx");
  EXPECT_EQ(repeatChar(80, 'x').length, 80);
  // Past 80 the result is a single character, not a string cut to 80.
  EXPECT_EQ(text(repeatChar(81, 'x')), "x");
}

TEST(Screen, Areas) {
  startToolkit();
  fillArea(1, 1, 80, 25, 14, 1, '#');
  // The right edge 90 is cut to 80; without that, the blanks would run on into row 2.
  clearArea(70, 1, 90, 1, 7, 0);
  EXPECT_EQ(screenTextAt(1, 1, 69), std::string(69, '#'));
  EXPECT_EQ(screenTextAt(70, 1, 11), std::string(11, ' '));
  EXPECT_EQ(screenAttr(70, 1), 0x07);
  EXPECT_EQ(screenChar(1, 2), '#') << "columns 70-80 of row 1 only";
  // Only attributes change here, in columns 2 to 4: 0 on 7 gives 0x70, the # stays, and column 5
  // keeps 0x1E from the fill.
  colourArea(2, 3, 4, 4, 0, 7);
  EXPECT_EQ(screenChar(3, 3), '#');
  EXPECT_EQ(screenAttr(3, 3), 0x70);
  EXPECT_EQ(screenAttr(5, 3), 0x1E);
  // The reverse case: characters change and the attribute 0x1E stays. The next call has a count of
  // 0 and must leave its cell alone.
  writeChars(1, 5, s("ab"));
  writeAttrs(1, 6, 0x4F, 0);
  EXPECT_EQ(screenTextAt(1, 5, 2), "ab");
  EXPECT_EQ(screenAttr(1, 5), 0x1E);
  EXPECT_EQ(screenAttr(1, 6), 0x1E);
  fillArea(1, 1, 80, 25, 7, 0, ' ');
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(screenAttrs(r), std::string(80, '\x07'));
}

TEST(Screen, BlinkControlByDisplayKind) {
  const struct {
    Adapter adapter;
    std::uint8_t kind;
  } cases[] = {{Adapter::Vga, 3}, {Adapter::Cga, 2}, {Adapter::Mono, 1}};
  for (const auto& c : cases) {
    MachineConfig m;
    m.adapter = c.adapter;
    m.startMode = c.adapter == Adapter::Mono ? 7 : 3;
    startToolkit(m);
    // Kinds 2 and 3 turn blinking off, while for kind 1 it stays on throughout; after restoreBlink
    // it is on for all three.
    setBlinkOff(c.kind);
    EXPECT_EQ(videoState().blinkEnabled, c.kind == 1) << "kind 1 changes nothing";
    restoreBlink(c.kind);
    EXPECT_TRUE(videoState().blinkEnabled);
  }
}

TEST(Screen, RetraceWaitEndsOnTheColourAdapter) {
  MachineConfig m;
  m.adapter = Adapter::Cga;
  startToolkit(m);
  // Without the wait switched on, the fill below would prove nothing about it.
  ASSERT_TRUE(waitForRetrace);
  fillArea(1, 1, 80, 25, 0, 7, 'r');
  // The last cell of the area shows that the fill got through all 2000 cells and did not hang in a
  // wait.
  EXPECT_EQ(screenChar(80, 25), 'r');
  EXPECT_EQ(screenAttr(80, 25), 0x70);
}

} // namespace
