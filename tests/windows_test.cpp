// Boxes, framed areas, pop-ups (save and restore, nesting, the cursor kept) and the
// cursor's shape.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"
#include "tests/support/reader_harness.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Draws boxes, framed areas and pop-ups on an emulated text screen and checks the result cell by
// cell. Tests start the toolkit afresh, and several then lay down a known pattern, so that stray
// or missing writes show. Snapshots of all 25 rows of 160 bytes hold characters and attributes
// alike, and comparing them before and after a pop-up proves the restore. The last tests set the
// cursor and single cells and read them back.
std::vector<std::uint8_t> snapshot() {
  return std::vector<std::uint8_t>(videoMemory(), videoMemory() + 25 * 160);
}

// Neighbouring cells differ in both letter and attribute, so a restore shifted by one cell would
// be noticed. The attribute just fits a byte: row 25, column 80 gives 25 * 7 + 80 = 255. The
// letters are never blanks or frame characters.
void paintPattern() {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      fastWrite(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r),
                static_cast<std::uint8_t>(r * 7 + c),
                repeatChar(1, static_cast<std::uint8_t>('A' + (r + c) % 26)));
}

TEST(Box, SingleFrameAroundTheScreen) {
  startToolkit();
  paintPattern();
  const auto before = snapshot();
  drawBox(1, 1, 80, 25, 15, 1, 1);
  EXPECT_EQ(screenText(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(screenText(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(screenChar(1, r), 0xB3);
    EXPECT_EQ(screenChar(80, r), 0xB3);
    // Only the character byte is compared: row 2, column 2 is at 160 + 2 = 162.
    for (int c = 2; c <= 79; ++c)
      ASSERT_EQ(screenChar(c, r), before[(r - 1) * 160 + (c - 1) * 2]) << "inside untouched";
  }
  EXPECT_EQ(screenAttr(1, 1), 0x1F);
}

TEST(Box, StylesAndDegenerateRectangles) {
  startToolkit();
  drawBox(10, 5, 11, 6, 7, 0, 2); // right = left + 1, bottom = top + 1
  EXPECT_EQ(screenTextAt(10, 5, 2), "\xC9\xBB");
  EXPECT_EQ(screenTextAt(10, 6, 2), "\xC8\xBC");
  // Style 4 has double horizontal and single vertical lines; style 3, below, the reverse.
  drawBox(20, 5, 23, 7, 7, 0, 4);
  EXPECT_EQ(screenTextAt(20, 5, 4), "\xD5\xCD\xCD\xB8");
  EXPECT_EQ(screenTextAt(20, 6, 4).front(), '\xB3');
  drawBox(30, 5, 33, 7, 7, 0, 3);
  EXPECT_EQ(screenTextAt(30, 7, 4), "\xD3\xC4\xC4\xBD");
  // A style that names no frame is itself the character drawn.
  drawBox(40, 5, 42, 7, 7, 0, '*');
  EXPECT_EQ(screenTextAt(40, 5, 3), "***");
  drawBox(50, 5, 52, 7, 7, 0, 0);
  EXPECT_EQ(screenTextAt(50, 5, 3), "   ");
}

TEST(Box, FramedAreaBlanksAndFramesOneColumnIn) {
  startToolkit();
  paintPattern();
  // The area spans columns 8 to 72 but its frame stands at 9 and 71, leaving a blank margin at
  // each side; the top line is still on row 6.
  drawFramedArea(8, 6, 72, 20, 15, 1, 1);
  EXPECT_EQ(screenChar(8, 10), ' ');
  EXPECT_EQ(screenChar(72, 10), ' ');
  EXPECT_EQ(screenChar(9, 10), 0xB3);
  EXPECT_EQ(screenChar(71, 10), 0xB3);
  EXPECT_EQ(screenChar(9, 6), 0xDA);
  EXPECT_EQ(screenChar(40, 10), ' ');
  EXPECT_EQ(screenAttr(8, 6), 0x1F);
  EXPECT_NE(screenChar(7, 10), ' ');
}

TEST(Popup, RestoresScreenAndCursorExactly) {
  startToolkit();
  paintPattern();
  // A position and a hidden shape that differ from those set while the pop-up is open, so that
  // closing must bring both back.
  setCursorPos(33, 12);
  hideCursor();
  const auto before = snapshot();
  const VideoState cursorBefore = videoState();
  openPopup(8, 6, 72, 20, 15, 1, 1);
  EXPECT_EQ(popupDepth, 1);
  EXPECT_NE(snapshot(), before);
  setCursorPos(1, 1);
  showCursor();
  closePopup();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(videoState().cursorColumn, cursorBefore.cursorColumn);
  EXPECT_EQ(videoState().cursorRow, cursorBefore.cursorRow);
  // Start 14 with end 0 is the shape hideCursor sets.
  EXPECT_EQ(videoState().cursorStart, 14);
  EXPECT_EQ(videoState().cursorEnd, 0);
  EXPECT_EQ(popupDepth, 0);
  EXPECT_EQ(heapBytesInUse(), 0u);
}

TEST(Popup, NestedCloseInTwoSteps) {
  startToolkit();
  paintPattern();
  const auto first = snapshot();
  openPopup(8, 6, 72, 20, 15, 1, 1);
  const auto second = snapshot();
  // The shadow falls one column left and one row down: column 19 from row 11, and row 16 under the
  // bottom edge.
  openPopup(20, 10, 60, 15, 0, 7, 7); // with a shadow
  EXPECT_EQ(screenAttr(19, 11), 0x03) << "shadow at the lower left";
  EXPECT_EQ(screenAttr(19, 10), second[(10 - 1) * 160 + (19 - 1) * 2 + 1])
      << "shadow starts one row down";
  EXPECT_EQ(screenAttr(20, 16), 0x03);
  closePopup();
  EXPECT_EQ(snapshot(), second);
  closePopup();
  EXPECT_EQ(snapshot(), first);
  closePopup(); // nothing open: nothing changes
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(heapBytesInUse(), 0u);
}

TEST(Popup, HeapExhaustionIsRuntimeError203) {
  startToolkit();
  // Two full-screen pop-ups need 8,000 bytes of the 4,000-byte pool.
  const int code = catchHalt([] {
    // One full screen saved is 80 * 25 * 2 = 4,000 bytes.
    openPopup(1, 1, 80, 25, 7, 0, 1);
    openPopup(1, 1, 80, 25, 7, 0, 1);
  });
  EXPECT_EQ(code, 203);
}

TEST(Cursor, ShapesAndReadBack) {
  const struct {
    Adapter adapter;
    int start, end;
  } cases[] = {{Adapter::Vga, 6, 7}, {Adapter::Mono, 12, 13}};
  for (const auto& c : cases) {
    MachineConfig m;
    m.adapter = c.adapter;
    // The monochrome adapter has to start in mode 7, the mode by which the toolkit recognises it.
    m.startMode = c.adapter == Adapter::Mono ? 7 : 3;
    startToolkit(m);
    hideCursor();
    std::uint8_t col = 0, row = 0, start = 0, end = 0;
    getCursor(col, row, start, end);
    EXPECT_EQ(start, 14);
    EXPECT_EQ(end, 0);
    showCursor();
    getCursor(col, row, start, end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    // Each way of placing the cursor is read back through a different call.
    setCursorPos(17, 9);
    EXPECT_EQ(whereX(), 17);
    EXPECT_EQ(whereY(), 9);
    gotoXY(3, 4);
    getCursor(col, row, start, end);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 4);
  }
}

TEST(ScreenRead, ReturnsWhatWasStored) {
  startToolkit();
  fastWrite(40, 12, 0x4E, makeString("Q"));
  std::uint8_t attr = 0, ch = 0;
  readScreenCell(40, 12, attr, ch);
  EXPECT_EQ(ch, 'Q');
  EXPECT_EQ(attr, 0x4E);
  EXPECT_EQ(readScreenChar(40, 12), 'Q');
}

} // namespace
