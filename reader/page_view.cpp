// The page view: each text row drawn straight from the stored line bytes (dictionary
// codes expanded, emphasis coloured, the sideways scroll applied), the one-line
// scroll through the console, and the ten movements with their limits.
#include "reader/page_view.h"

#include "book/dictionary.h"
#include "platform/console.h"
#include "platform/focus_point.h"
#include "reader/reader_state.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace {

constexpr std::uint8_t ScreenColumns = 80;
constexpr std::uint8_t TabWidth = 8;
constexpr std::uint8_t LastTabColumn = 72; // a full tab of eight blanks starts here at the latest
constexpr std::uint8_t HighestShiftStart = 185;

// After a move a screen reader looks at the start of the page's top line.
void focusTopLine() {
  setFocusPoint({1, 2});
}

bool isDictionaryCodeHere(std::uint8_t b) {
  return state.header->dictionaryUsed != 0 && isDictionaryByte(b) && !state.rawLine;
}

// Columns a stored byte takes on screen.
unsigned displayWidth(std::uint8_t b) {
  if (b == TabCode) return TabWidth;
  if (isDictionaryCodeHere(b)) return dictionaryEntry(b).length;
  if (isFormatCode(b) || b == SectionMark) return 0;
  return 1;
}

// The byte at an offset of the text block; past the block's end a line ends, so a
// damaged line table or a last line without its end byte cannot run off the block.
std::uint8_t textByte(std::size_t offset) {
  return offset < TextBlockSize ? state.textBlock->bytes[offset] : LineEnd;
}

void writeBlanks(std::uint8_t column, std::uint8_t row, std::uint8_t attr, unsigned count) {
  fastFill(column, row, attr, ' ', static_cast<std::uint8_t>(count));
}

// The number of text rows less one: how far a page move goes.
std::uint16_t pageStep() {
  return static_cast<std::uint16_t>(state.screenRows - 3);
}
std::uint16_t textRows() {
  return static_cast<std::uint16_t>(state.screenRows - 2);
}

} // namespace

namespace {

// Where the characters of a line stand once drawn: the line as expandLine gives it
// without format codes, character k (1 to 255) at screen column column[k], 0 where
// it is not drawn. Filled while the line is laid out.
struct Placement {
  LineColumns* columns;
  unsigned k;
  void place(unsigned count, unsigned firstColumn, unsigned drawnCount) {
    if (!columns) return;
    for (unsigned i = 0; i < count && k < 255; ++i) {
      ++k;
      columns->column[k] = i < drawnCount ? static_cast<std::uint8_t>(firstColumn + i) : 0;
    }
  }
};

// Characters a stored byte adds to the expanded text (format codes left out).
unsigned expandedWidth(std::uint8_t b) {
  return b == SectionMark ? 1 : displayWidth(b);
}

// Lays line n out on a row: draws it there (row 0: draws nothing) and notes where
// each character went (columns: may be null).
void layOutLine(std::uint16_t n, std::uint8_t row, LineColumns* columns) {
  Placement at{columns, 0};
  if (columns)
    for (auto& c : columns->column) c = 0;
  const bool draw = row != 0;
  state.currentAttr = state.normalAttr;
  if (n > state.lineCount) {
    if (draw) writeBlanks(1, row, state.normalAttr, ScreenColumns);
    return;
  }
  const BookHeader& h = *state.header;
  std::size_t p = lineOffset(h, n);
  state.rawLine = h.dictionaryUsed != 0 && textByte(p) == RawLineMark;
  if (state.rawLine) ++p;

  const unsigned margin = h.leftMargin < ScreenColumns ? h.leftMargin : ScreenColumns;
  unsigned col = margin + 1u;
  if (state.hScroll > 0) {
    // Count whole items off to the left while the width so far does not pass the
    // scroll; drawing resumes at the first item not counted.
    unsigned w = margin;
    std::size_t q = p;
    while (textByte(q) != LineEnd && w <= state.hScroll) {
      w += displayWidth(textByte(q));
      at.place(expandedWidth(textByte(q)), 0, 0);
      ++q;
    }
    if (textByte(q) == LineEnd) {
      if (draw) writeBlanks(1, row, state.normalAttr, ScreenColumns);
      return;
    }
    p = q;
    col = w - state.hScroll + 1u;
    if (draw) writeBlanks(1, row, state.normalAttr, col - 1u);
  }
  if (draw) fastWrite(1, row, state.normalAttr, state.marginText);

  for (; textByte(p) != LineEnd; ++p) {
    const std::uint8_t b = textByte(p);
    if (isFormatCode(b)) {
      state.currentAttr = isOnCode(b) ? state.emphasisAttr : state.normalAttr;
    } else if (b == TabCode) {
      if (col <= LastTabColumn) {
        if (draw) writeBlanks(static_cast<std::uint8_t>(col), row, state.currentAttr, TabWidth);
        at.place(TabWidth, col, TabWidth);
        col += TabWidth;
      } else if (col <= ScreenColumns) {
        // A tab too close to the right edge fills what is left of the row; the row is
        // then full and nothing after it is shown.
        const unsigned rest = ScreenColumns + 1u - col;
        if (draw) writeBlanks(static_cast<std::uint8_t>(col), row, state.currentAttr, rest);
        at.place(TabWidth, col, rest);
        col = ScreenColumns + 1u;
      } else {
        at.place(TabWidth, 0, 0);
      }
    } else if (isDictionaryCodeHere(b)) {
      const DictionaryEntry& e = dictionaryEntry(b);
      if (col + e.length <= ScreenColumns + 1u) {
        if (draw) fastWrite(static_cast<std::uint8_t>(col), row, state.currentAttr, e.text());
        at.place(e.length, col, e.length);
        col += e.length;
      } else {
        at.place(e.length, 0, 0);
      }
    } else if (b != SectionMark && col <= ScreenColumns) {
      if (draw) fastFill(static_cast<std::uint8_t>(col), row, state.currentAttr, b, 1);
      at.place(1, col, 1);
      ++col;
    } else {
      at.place(1, 0, 0); // a section mark, or a character past the right edge
    }
  }
  if (draw)
    writeBlanks(static_cast<std::uint8_t>(col), row, state.currentAttr, ScreenColumns + 1u - col);
}

} // namespace

void drawLine(std::uint16_t n, std::uint8_t row) {
  layOutLine(n, row, nullptr);
}

void lineColumns(std::uint16_t n, LineColumns& columns) {
  // Laying out without drawing changes the attribute in force and the raw-line flag
  // only; both belong to the line being laid out.
  layOutLine(n, 0, &columns);
}

void redrawPage() {
  for (std::uint16_t r = 1; r <= textRows(); ++r)
    drawLine(static_cast<std::uint16_t>(state.linesAbove + r), static_cast<std::uint8_t>(r + 1));
  focusTopLine();
}

void scrollText(bool insertAtTop) {
  consoleWindow(1, 2, ScreenColumns, static_cast<std::uint8_t>(state.screenRows - 1));
  consoleGotoXY(1, 1);
  if (insertAtTop)
    consoleInsertLine();
  else
    consoleDeleteLine();
  consoleWindow(1, 1, ScreenColumns, state.screenRows);
}

void lineDown() {
  if (state.linesAbove + textRows() >= state.lineCount) return;
  ++state.topLine;
  ++state.linesAbove;
  scrollText(false);
  drawLine(static_cast<std::uint16_t>(state.linesAbove + textRows()),
           static_cast<std::uint8_t>(state.screenRows - 1));
  focusTopLine();
}

void lineUp() {
  if (state.linesAbove == 0) return;
  --state.topLine;
  --state.linesAbove;
  scrollText(true);
  drawLine(static_cast<std::uint16_t>(state.linesAbove + 1), 2);
  focusTopLine();
}

void pageDown() {
  if (state.topLine + pageStep() >= state.lineCount) return;
  state.topLine = static_cast<std::uint16_t>(state.topLine + pageStep());
  state.linesAbove = static_cast<std::uint16_t>(state.linesAbove + pageStep());
  redrawPage();
}

void pageUp() {
  if (state.linesAbove == 0) return;
  if (state.topLine < textRows()) {
    state.topLine = 1;
    state.linesAbove = 0;
  } else {
    state.topLine = static_cast<std::uint16_t>(state.topLine - pageStep());
    state.linesAbove = static_cast<std::uint16_t>(state.linesAbove - pageStep());
  }
  redrawPage();
}

void goToStart() {
  state.topLine = 1;
  state.linesAbove = 0;
  redrawPage();
}

void goToEnd() {
  if (textRows() >= state.lineCount) return;
  state.topLine = static_cast<std::uint16_t>(state.lineCount - pageStep());
  state.linesAbove = static_cast<std::uint16_t>(state.topLine - 1);
  redrawPage();
}

void shiftLeft() {
  if (state.hScroll == 0) return;
  --state.hScroll;
  redrawPage();
}

void shiftRight() {
  if (state.hScroll > HighestShiftStart) return;
  ++state.hScroll;
  redrawPage();
}

void tabRight() {
  if (state.hScroll > HighestShiftStart) return;
  state.hScroll = static_cast<std::uint8_t>(state.hScroll + TabWidth);
  redrawPage();
}

void tabLeft() {
  state.hScroll =
      state.hScroll >= TabWidth ? static_cast<std::uint8_t>(state.hScroll - TabWidth) : 0;
  redrawPage();
}
