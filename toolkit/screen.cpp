// Direct screen output and display detection.
#include "toolkit/screen.h"

#include "platform/bios.h"
#include "platform/ports.h"
#include "platform/video_memory.h"

// Writes characters and attributes straight into text-mode video memory and reads them back.
// screenStart has to run first: it picks the segment and decides on the retrace wait, and all
// later cell accesses go by these two variables. The writing and area routines work out an offset
// from a 1-based column and row, then store whole cells, or characters or attributes alone. Mode
// and adapter are asked of the video BIOS through int10.
std::uint16_t videoSegment = ColourSegment;
bool waitForRetrace = false;

namespace {

constexpr std::uint8_t MonoTextMode = 7;

// Offset of a cell's character byte; its attribute is the byte after. Column 1, row 1 gives 0, and
// neither may be 0.
std::size_t cellOffset(std::uint8_t column, std::uint8_t row) {
  return static_cast<std::size_t>(row - 1) * RowStride + static_cast<std::size_t>(column - 1) * 2;
}

// Waits for the start of a horizontal retrace, or for a vertical one, with
// interrupts off; the caller touches one cell and enables interrupts again.
void beginRetraceAccess() {
  // Off before the first look at the status, so that no interrupt handler can use up the retrace
  // between seeing it and touching the cell.
  disableInterrupts();
  for (;;) {
    std::uint8_t status = portIn(CgaStatusPort);
    // Bit 3 is the vertical retrace, long enough to use at once.
    if (status & 0x08) return;
    // A horizontal retrace already under way may be nearly over, so it is let pass and the start
    // of the next one awaited.
    if (status & 0x01) continue;
    while (!(portIn(CgaStatusPort) & 0x01)) {
    }
    return;
  }
}

// Both bytes go out under a single wait.
void storeCell(std::size_t offset, std::uint8_t ch, std::uint8_t attr) {
  if (waitForRetrace) beginRetraceAccess();
  pokeVideo(videoSegment, offset, ch);
  pokeVideo(videoSegment, offset + 1, attr);
  if (waitForRetrace) enableInterrupts();
}

} // namespace

std::uint8_t readScreenByte(std::size_t offset) {
  if (waitForRetrace) beginRetraceAccess();
  std::uint8_t v = peekVideo(videoSegment, offset);
  if (waitForRetrace) enableInterrupts();
  return v;
}

void storeScreenByte(std::size_t offset, std::uint8_t value) {
  if (waitForRetrace) beginRetraceAccess();
  pokeVideo(videoSegment, offset, value);
  if (waitForRetrace) enableInterrupts();
}

std::uint8_t videoMode() {
  Registers r;
  r.setAh(0x0F);
  int10(r);
  return r.al();
}

// Three BIOS calls, each known by its answer: AL comes back as 1Ch or 12h only where a VGA service
// exists, and the EGA information call changes CX. The registers are cleared between calls so that
// no earlier answer is mistaken for a new one.
bool isEgaOrBetter() {
  Registers r;
  r.ax = 0x1C00;
  r.cx = 7;
  int10(r);
  if (r.al() == 0x1C) return true;
  r = Registers{};
  r.ax = 0x1200;
  r.setBl(0x32);
  int10(r);
  if (r.al() == 0x12) return true;
  r = Registers{};
  r.setAh(0x12);
  r.setBl(0x10);
  // A marker that stays in CX when the BIOS doesn't know the call.
  r.cx = 0xFFFF;
  int10(r);
  return r.cx != 0xFFFF;
}

void screenStart() {
  if (videoMode() == MonoTextMode) {
    videoSegment = MonoSegment;
    waitForRetrace = false;
  } else {
    videoSegment = ColourSegment;
    waitForRetrace = !isEgaOrBetter();
  }
}

// Goes by the segment screenStart chose, so it tells the kind of adapter, not whether the monitor
// shows colours.
bool isColourDisplay() {
  return videoSegment == ColourSegment;
}

// Foreground 15 on background 1 gives 1Fh. A foreground above 15 would spill into the background
// bits.
std::uint8_t makeAttr(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint8_t>((bg << 4) | fg);
}

// Makes attribute bit 7 mean a bright background instead of blinking. Kind 2 writes the CGA mode
// register, where 09h and 29h differ only in the blink bit (20h); kind 3 asks the BIOS; other
// kinds are left alone.
void setBlinkOff(std::uint8_t displayKind) {
  if (displayKind == 2) {
    portOut(CgaModePort, 0x09);
  } else if (displayKind == 3) {
    Registers r;
    r.ax = 0x1003;
    r.setBl(0);
    int10(r);
  }
}

void restoreBlink(std::uint8_t displayKind) {
  if (displayKind == 2) {
    portOut(CgaModePort, 0x29);
  } else if (displayKind == 3) {
    Registers r;
    r.ax = 0x1003;
    r.setBl(1);
    int10(r);
  }
}

void fastWrite(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const ShortString& text) {
  fastWrite(column, row, attr, ::text(text));
}

// Nothing is clipped: text running past column 80 goes on into the next row.
void fastWrite(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::string_view text) {
  std::size_t offset = cellOffset(column, row);
  for (const char ch : text) {
    storeCell(offset, static_cast<std::uint8_t>(ch), attr);
    offset += 2;
  }
}

void fastFill(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint8_t ch,
              unsigned count) {
  std::size_t offset = cellOffset(column, row);
  for (unsigned i = 0; i < count; ++i, offset += 2) storeCell(offset, ch, attr);
}

void writeAt(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
             const ShortString& text) {
  ShortString t = text;
  truncateTo(t, 80);
  fastWrite(column, row, makeAttr(fg, bg), t);
}

void writeCenteredBetween(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                          std::uint8_t bg, const ShortString& text) {
  ShortString t = text;
  truncateTo(t, 80);
  const auto width = static_cast<std::uint8_t>(right - left + 1);
  // Text as wide as the span or wider starts at the left edge and may pass the right one.
  // Otherwise an odd blank falls to the right: 5 characters between 1 and 80 start at 1 + 75 / 2 =
  // 38.
  if (t.length >= width)
    writeAt(left, row, fg, bg, t);
  else
    writeAt(static_cast<std::uint8_t>(left + (width - t.length) / 2), row, fg, bg, t);
}

ShortString repeatChar(std::uint8_t count, std::uint8_t ch) {
  ShortString s;
  if (count == 0) return s;
  // More than 80 gives a single character, not 80 of them.
  if (count > 80) count = 1;
  for (unsigned i = 0; i < count; ++i) s.chars[i] = ch;
  s.length = count;
  return s;
}

void clearArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t fg, std::uint8_t bg) {
  // Without this limit a width above 80 would make repeatChar return just one blank per row.
  if (right > 80) right = 80;
  for (unsigned row = top; row <= bottom; ++row)
    fastWrite(left, static_cast<std::uint8_t>(row), makeAttr(fg, bg),
              repeatChar(static_cast<std::uint8_t>(right - left + 1), ' '));
}

// Only the attribute bytes change; the characters stay.
void colourArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                std::uint8_t fg, std::uint8_t bg) {
  for (unsigned row = top; row <= bottom; ++row)
    writeAttrs(left, static_cast<std::uint8_t>(row), makeAttr(fg, bg),
               static_cast<std::uint8_t>(right - left + 1));
}

void fillArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
              std::uint8_t fg, std::uint8_t bg, std::uint8_t ch) {
  colourArea(left, top, right, bottom, fg, bg);
  for (unsigned row = top; row <= bottom; ++row)
    writeChars(left, static_cast<std::uint8_t>(row),
               repeatChar(static_cast<std::uint8_t>(right - left + 1), ch));
}

void writeChars(std::uint8_t column, std::uint8_t row, const ShortString& text) {
  std::size_t offset = cellOffset(column, row);
  for (unsigned i = 0; i < text.length; ++i, offset += 2) storeScreenByte(offset, text.chars[i]);
}

void writeAttrs(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint16_t count) {
  // Attributes are the odd bytes: column 3 of row 1 starts at 4 + 1 = 5.
  std::size_t offset = cellOffset(column, row) + 1;
  for (unsigned i = 0; i < count; ++i, offset += 2) storeScreenByte(offset, attr);
}
