// The run time's text console over the emulated screen.
#include "platform/console.h"

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"

// Draws text straight into video memory as pairs of character and attribute bytes, inside a window
// held 0-based and inclusive. The cursor is not kept here: it is read from videoState() and moved
// through int10. Output, clearing and line insertion and deletion share the window and
// consoleAttr, and the host is told of text, scrolls and bells. Key reads hand an extended key
// over in two calls, with its scan code kept in between.
std::uint8_t consoleAttr = 0x07;

namespace {
// Window, 0-based and inclusive.
int winLeft = 0, winTop = 0, winRight = 79, winBottom = 24;
int screenRowsAtStart = 25;
bool retraceWait = false;
bool scanPending = false;
// Meaningful only while scanPending is true.
std::uint8_t pendingScan = 0;

std::uint16_t segment() {
  return videoMemorySegment();
}

void putCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  const std::size_t offset =
      static_cast<std::size_t>(row) * RowStride + static_cast<std::size_t>(column) * 2;
  pokeVideo(segment(), offset, ch);
  pokeVideo(segment(), offset + 1, attr);
}

std::size_t windowStart(int row) {
  return static_cast<std::size_t>(row) * RowStride + static_cast<std::size_t>(winLeft) * 2;
}
std::size_t windowCells() {
  return static_cast<std::size_t>(winRight - winLeft + 1);
}

void copyRow(int fromRow, int toRow) {
  copyVideo(segment(), windowStart(fromRow), windowStart(toRow), 2 * windowCells());
}

void blankRow(int row) {
  fillVideoCells(segment(), windowStart(row), windowCells(), ' ', consoleAttr);
}

int cursorColumn() {
  return videoState().cursorColumn;
}
int cursorRow() {
  return videoState().cursorRow;
}

void setCursor(int column, int row) {
  Registers r;
  r.setAh(0x02);
  r.setDh(static_cast<std::uint8_t>(row));
  r.setDl(static_cast<std::uint8_t>(column));
  int10(r);
}

// Copies from the top down, so each row is read before it is overwritten. With top equal to
// winBottom nothing is copied and the row is just blanked. The host gets 1-based coordinates.
void scrollUp(int top) {
  for (int row = top; row < winBottom; ++row) copyRow(row + 1, row);
  blankRow(winBottom);
  host().scrolled(winLeft + 1, top + 1, winRight + 1, winBottom + 1, false);
}

// Changes only the caller's row; the BIOS cursor stays put until the caller sets it.
void lineFeed(int& row) {
  if (row < winBottom)
    ++row;
  else
    scrollUp(winTop);
}

void checkBreak() {
  if (keyboardBreakRequested()) consoleBreak();
}
} // namespace

void resetConsole() {
  consoleAttr = 0x07;
  winLeft = winTop = 0;
  winRight = 79;
  winBottom = 24;
  screenRowsAtStart = 25;
  retraceWait = false;
  scanPending = false;
  pendingScan = 0;
}

void consoleStart() {
  Registers r;
  r.setAh(0x0F);
  int10(r);
  const std::uint8_t mode = r.al();
  // Modes 0 to 3 and 7 are the text modes.
  if (!(mode <= 3 || mode == 7)) {
    Registers set;
    set.ax = 0x0003;
    int10(set);
  }
  const std::size_t under = static_cast<std::size_t>(cursorRow()) * RowStride +
                            static_cast<std::size_t>(cursorColumn()) * 2;
  // Read after any mode switch, so the cell belongs to the text screen. An attribute of 0x9F gives
  // 0x1F.
  consoleAttr = peekVideo(segment(), under + 1) & 0x7F;
  // The BIOS row count where the adapter keeps one (EGA and VGA), else 25.
  Registers font;
  font.ax = 0x1130;
  // DL starts at 0, so an adapter that leaves the call unanswered falls back to 25 rows; an answer
  // of 42 means 43.
  font.dx = 0;
  int10(font);
  screenRowsAtStart = font.dl() != 0 ? font.dl() + 1 : 25;
  winLeft = 0;
  winTop = 0;
  winRight = 79;
  winBottom = screenRowsAtStart - 1;
}

std::uint8_t consoleScreenRows() {
  return static_cast<std::uint8_t>(screenRowsAtStart);
}

void consoleWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  // A window that does not fit is ignored whole: the old window and the cursor stay.
  if (left < 1 || top < 1 || left > right || top > bottom || right > 80 ||
      bottom > screenRowsAtStart)
    return;
  winLeft = left - 1;
  winTop = top - 1;
  winRight = right - 1;
  winBottom = bottom - 1;
  setCursor(winLeft, winTop);
}

void consoleGotoXY(std::uint8_t column, std::uint8_t row) {
  // With winLeft 10, column 1 is screen column 10.
  const int c = winLeft + column - 1;
  const int r = winTop + row - 1;
  if (column < 1 || row < 1 || c > winRight || r > winBottom) return;
  setCursor(c, r);
}

std::uint8_t consoleWhereX() {
  return static_cast<std::uint8_t>(cursorColumn() - winLeft + 1);
}
std::uint8_t consoleWhereY() {
  return static_cast<std::uint8_t>(cursorRow() - winTop + 1);
}

void consoleClearScreen() {
  for (int row = winTop; row <= winBottom; ++row) blankRow(row);
  setCursor(winLeft, winTop);
}

void consoleInsertLine() {
  const int top = cursorRow();
  // Runs from the bottom up, the reverse of scrollUp, so no row is overwritten before it has been
  // copied down.
  for (int row = winBottom; row > top; --row) copyRow(row - 1, row);
  blankRow(top);
  host().scrolled(winLeft + 1, top + 1, winRight + 1, winBottom + 1, true);
}

void consoleDeleteLine() {
  scrollUp(cursorRow());
}

void consoleWrite(std::string_view text) {
  host().consoleText(text);
  // The position is tracked in locals and given to the BIOS once, after the last byte.
  int column = cursorColumn();
  int row = cursorRow();
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (b) {
    case 7:
      host().bell();
      break;
    case 8:
      if (column > winLeft) --column;
      break;
    case 10:
      lineFeed(row);
      break;
    case 13:
      column = winLeft;
      break;
    default:
      putCell(column, row, b, consoleAttr);
      // Wraps as soon as the last column is filled, so a character in the window's bottom right
      // cell scrolls it at once.
      if (++column > winRight) {
        column = winLeft;
        lineFeed(row);
      }
    }
  }
  setCursor(column, row);
}

void consoleWriteLine(std::string_view text) {
  consoleWrite(text);
  consoleWrite("\r\n");
}

void consoleSetRetraceWait(bool on) {
  retraceWait = on;
}
bool consoleRetraceWait() {
  return retraceWait;
}

bool consoleKeyPressed() {
  checkBreak();
  if (scanPending || keyboardHasKey()) return true;
  // Gives the host a chance to deliver keys or a break, hence the second look at both.
  waitOnHost(0);
  checkBreak();
  return keyboardHasKey();
}

std::uint8_t consoleReadKeyByte() {
  // The second half of an extended key comes before any break check or wait.
  if (scanPending) {
    scanPending = false;
    return pendingScan;
  }
  for (;;) {
    checkBreak();
    if (keyboardHasKey()) break;
    waitOnHost(-1);
  }
  const PcKey key = keyboardPop();
  if (key.character == 0) {
    scanPending = true;
    pendingScan = key.scan;
  }
  return key.character;
}

void consoleBreak() {
  keyboardClear();
  // Drops a half-read extended key, so a later read cannot return its scan code.
  scanPending = false;
  consoleWrite("^C\r\n");
  haltProgram(255);
}
