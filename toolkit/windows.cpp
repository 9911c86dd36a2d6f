// Boxes, pop-ups and the cursor.
#include "toolkit/windows.h"

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"
#include "toolkit/screen.h"

// Draws framed boxes in text mode and stacks pop-ups over the screen contents they cover.
// openPopup saves the covered cells and the cursor in a heap record pushed on popupStack before it
// draws; closePopup puts them back and pops, so pop-ups close in reverse order of opening.
// Coordinates are 1-based and inclusive, and the screen offsets and BIOS calls subtract one.
// windowsStart picks the cursor line from videoSegment, so that must be set before it runs.
PopupRecord* popupStack[MaxPopups];
std::uint8_t popupDepth = 0;
std::uint8_t normalCursorStart = 6;
std::uint8_t shadowFg = 3;
std::uint8_t shadowBg = 0;

namespace {

struct FrameStyle {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Frame characters by style number; any other style draws with its own number.
constexpr FrameStyle FrameStyles[] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, // 0: blanks
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}, // 1: single line
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, // 2: double line
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}, // 3: single horizontal, double vertical
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}, // 4: double horizontal, single vertical
};

// A style past the table supplies its own character for all six parts: style 42 draws the whole
// frame with character 42.
FrameStyle frameStyle(std::uint8_t style) {
  if (style < sizeof FrameStyles / sizeof FrameStyles[0]) return FrameStyles[style];
  return {style, style, style, style, style, style};
}

ShortString oneChar(std::uint8_t ch) {
  return repeatChar(1, ch);
}

// Two bytes per cell, edges included: columns 10 to 20 by rows 5 to 7 take 11 * 3 * 2 = 66 bytes.
std::size_t regionBytes(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom) {
  return static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1) *
         2;
}

// BIOS function 0Fh returns the current display page in BH; the cursor position calls need it
// because each page has its own cursor.
std::uint8_t activePage() {
  Registers r;
  r.setAh(0x0F);
  int10(r);
  return r.bh();
}

} // namespace

void windowsStart() {
  popupDepth = 0;
  shadowFg = 3;
  shadowBg = 0;
  normalCursorStart = videoSegment == MonoSegment ? 12 : 6;
}

void drawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
             std::uint8_t fg, std::uint8_t bg, std::uint8_t style) {
  const FrameStyle f = frameStyle(style);
  const std::uint8_t attr = makeAttr(fg, bg);
  // The run fills the columns between the corners, so right must be greater than left; with equal
  // columns the count would wrap to 255.
  const ShortString run = repeatChar(static_cast<std::uint8_t>(right - left - 1), f.horizontal);
  fastWrite(left, top, attr, oneChar(f.topLeft));
  fastWrite(static_cast<std::uint8_t>(left + 1), top, attr, run);
  fastWrite(right, top, attr, oneChar(f.topRight));
  // Sides cover only the rows strictly between the corners: top 5 and bottom 8 draw rows 6 and 7,
  // and a two-row box has none.
  for (unsigned row = top + 1u; row + 1u <= bottom; ++row) {
    fastWrite(left, static_cast<std::uint8_t>(row), attr, oneChar(f.vertical));
    fastWrite(right, static_cast<std::uint8_t>(row), attr, oneChar(f.vertical));
  }
  fastWrite(left, bottom, attr, oneChar(f.bottomLeft));
  fastWrite(static_cast<std::uint8_t>(left + 1), bottom, attr, run);
  fastWrite(right, bottom, attr, oneChar(f.bottomRight));
}

void drawFramedArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                    std::uint8_t fg, std::uint8_t bg, std::uint8_t style) {
  clearArea(left, top, right, bottom, fg, bg);
  // The frame sits one column inside the cleared area at each side: an area from 10 to 30 is
  // framed from 11 to 29. The area therefore needs at least four columns.
  drawBox(static_cast<std::uint8_t>(left + 1), top, static_cast<std::uint8_t>(right - 1), bottom,
          fg, bg, style);
}

void saveRegion(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                std::uint8_t* buffer) {
  const std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
  for (unsigned row = top; row <= bottom; ++row) {
    // Offset of the row's first cell: column 3 of row 2 lies at RowStride + 4.
    const std::size_t from = (row - 1) * RowStride + static_cast<std::size_t>(left - 1) * 2;
    std::uint8_t* to = buffer + (row - top) * width;
    for (std::size_t i = 0; i < width; ++i) to[i] = readScreenByte(from + i);
  }
}

// Needs the same rectangle that was saved, since its width sets where each row starts in the
// buffer.
void restoreRegion(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                   const std::uint8_t* buffer) {
  const std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
  for (unsigned row = top; row <= bottom; ++row) {
    const std::size_t to = (row - 1) * RowStride + static_cast<std::size_t>(left - 1) * 2;
    const std::uint8_t* from = buffer + (row - top) * width;
    for (std::size_t i = 0; i < width; ++i) storeScreenByte(to + i, from[i]);
  }
}

void readScreenCell(std::uint8_t column, std::uint8_t row, std::uint8_t& attr, std::uint8_t& ch) {
  std::uint8_t cell[2];
  // A one-cell region is two bytes, the character first and then its attribute.
  saveRegion(column, row, column, row, cell);
  ch = cell[0];
  attr = cell[1];
}

std::uint8_t readScreenChar(std::uint8_t column, std::uint8_t row) {
  std::uint8_t attr = 0, ch = 0;
  readScreenCell(column, row, attr, ch);
  return ch;
}

void openPopup(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t fg, std::uint8_t bg, std::uint8_t style) {
  // Styles 5 to 9 mean frame styles 0 to 4 plus a shadow. The shadow takes the column left of the
  // pop-up, so it needs left above 1.
  const bool shadow = style >= 5 && style <= 9 && left > 1;
  // The stack has ten places; an eleventh pop-up is a fault of the caller and ends
  // the program like an exhausted heap rather than writing past the stack.
  if (popupDepth == MaxPopups) runtimeError(203);
  auto* record = static_cast<PopupRecord*>(heapAllocate(sizeof(PopupRecord)));
  popupStack[popupDepth++] = record;
  // The saved rectangle grows to take in the shadow: a pop-up at columns 10 to 30, rows 5 to 12,
  // saves columns 9 to 30, rows 5 to 13.
  record->left = shadow ? static_cast<std::uint8_t>(left - 1) : left;
  record->top = top;
  record->right = right;
  record->bottom = shadow ? static_cast<std::uint8_t>(bottom + 1) : bottom;
  record->buffer = static_cast<std::uint8_t*>(
      heapAllocate(regionBytes(record->left, record->top, record->right, record->bottom)));
  // Must come before any drawing, or the buffer would hold the pop-up itself.
  saveRegion(record->left, record->top, record->right, record->bottom, record->buffer);
  getCursor(record->cursorColumn, record->cursorRow, record->cursorStart, record->cursorEnd);
  drawFramedArea(left, top, right, bottom, fg, bg,
                 shadow ? static_cast<std::uint8_t>(style - 5) : style);
  // The shadow recolours cells and keeps their characters, so the text beneath stays readable. For
  // the pop-up above it covers column 9 on rows 6 to 13, then row 13 from column 10 to 29.
  if (shadow) {
    for (unsigned row = top + 1u; row <= bottom + 1u; ++row) {
      const auto r = static_cast<std::uint8_t>(row);
      const auto c = static_cast<std::uint8_t>(left - 1);
      writeAt(c, r, shadowFg, shadowBg, oneChar(readScreenChar(c, r)));
    }
    for (unsigned column = left; column + 1u <= right; ++column) {
      const auto c = static_cast<std::uint8_t>(column);
      const auto r = static_cast<std::uint8_t>(bottom + 1);
      writeAt(c, r, shadowFg, shadowBg, oneChar(readScreenChar(c, r)));
    }
  }
}

void closePopup() {
  if (popupDepth == 0) return;
  PopupRecord* record = popupStack[popupDepth - 1];
  restoreRegion(record->left, record->top, record->right, record->bottom, record->buffer);
  setCursorPos(record->cursorColumn, record->cursorRow);
  setCursorShape(record->cursorStart, record->cursorEnd);
  // The size is worked out again from the record, so the buffer has to be released before the
  // record is.
  heapRelease(record->buffer,
              regionBytes(record->left, record->top, record->right, record->bottom));
  heapRelease(record, sizeof(PopupRecord));
  --popupDepth;
}

void gotoXY(std::uint8_t column, std::uint8_t row) {
  consoleGotoXY(column, row);
}
std::uint8_t whereX() {
  return consoleWhereX();
}
std::uint8_t whereY() {
  return consoleWhereY();
}

void getCursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& startLine,
               std::uint8_t& endLine) {
  Registers r;
  r.setAh(0x03);
  r.setBh(activePage());
  int10(r);
  column = static_cast<std::uint8_t>(r.dl() + 1);
  row = static_cast<std::uint8_t>(r.dh() + 1);
  // Only the low four bits of each scan line are kept; the values set by showCursor and hideCursor
  // fit in them.
  startLine = r.ch() & 0x0F;
  endLine = r.cl() & 0x0F;
}

// Both values must be at least 1, as zero would wrap to 255.
void setCursorPos(std::uint8_t column, std::uint8_t row) {
  Registers r;
  r.setAh(0x02);
  r.setBh(activePage());
  r.setDh(static_cast<std::uint8_t>(row - 1));
  r.setDl(static_cast<std::uint8_t>(column - 1));
  int10(r);
}

void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  Registers r;
  r.setAh(0x01);
  r.setCh(startLine);
  r.setCl(endLine);
  int10(r);
}

void showCursor() {
  setCursorShape(normalCursorStart, videoSegment == MonoSegment ? 13 : 7);
}

void hideCursor() {
  // The start line lies past the end line, which leaves no lines to show. getCursor reads this
  // shape back like any other, so closing a pop-up opened while the cursor was hidden hides it
  // again.
  setCursorShape(14, 0);
}
