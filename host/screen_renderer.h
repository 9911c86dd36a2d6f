// The screen renderer: the emulated text screen (video memory, cursor, blink mode)
// turned into the bytes that make a terminal show it. It remembers what the terminal
// shows and sends only what changed: per row the changed spans, attribute changes only
// where the attribute changes, cursor moves only where needed, and the console's
// one-line scrolls as scrolls of the terminal. Every cell is sent as its glyph, never
// as the byte it holds, so nothing on the screen can act as a control code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios.h"

// What the terminal can do, as its terminfo entry says.
struct TerminalCaps {
  bool utf8 = true;       // glyphs as UTF-8; else ASCII stand-ins
  int colours = 16;       // below 16: bright foregrounds by bold, no bright backgrounds
  bool mono = false;      // the monochrome adapter: grey shades, underline, reverse
  bool eraseChars = true; // ECH erases characters
  bool backColourErase = true;
  bool scrollRegion = true;     // DECSTBM and insert/delete line
  bool charInsertDelete = true; // ICH and DCH
  bool lastCellWraps = false;   // writing the bottom-right cell scrolls the terminal
  std::string cursorShow = "\x1b[?25h";
  std::string cursorHide = "\x1b[?25l";
  std::string cursorUnderline; // empty: the terminal cannot shape its cursor
  std::string cursorBlock;
};

struct RendererScroll {
  int left, top, right, bottom; // 1-based
  bool down;
};

class ScreenRenderer {
public:
  ScreenRenderer(const TerminalCaps& caps, int screenRows);

  // The terminal's size; what it showed is forgotten and the next frame draws all.
  void resize(int terminalRows, int terminalColumns);
  // The terminal's contents are unknown (after a suspend): the next frame draws all.
  void forget();
  // The console moved rows top..bottom by one line (see HostOps::scrolled).
  void scrolled(int left, int top, int right, int bottom, bool down);
  void bell();

  // Where the cursor stands while it is hidden, 0-based (-1: where drawing left it):
  // the place a screen reader should look. A visible cursor stands where video says.
  void setFocus(int row, int column) {
    focusRow_ = row;
    focusColumn_ = column;
  }

  // The bytes that bring the terminal from what it shows to this screen; empty when
  // nothing changed. `memory` is video memory (160 bytes a row).
  std::string frame(const std::uint8_t* memory, const VideoState& video);

  // The notice shown instead of the screen when the terminal is smaller than it, as
  // rows that fit the terminal's width.
  std::vector<std::string> tooSmallNotice() const;
  bool clipped() const;
  // True once a frame has changed the cursor's shape.
  bool shapeSent() const { return shapeSent_; }

private:
  struct Pen {
    int fg = -1, bg = -1; // ANSI colour numbers, -1 the terminal's default
    bool bold = false, blink = false, underline = false;
    bool operator==(const Pen&) const = default;
  };
  Pen penOf(std::uint8_t attr, bool blinkEnabled) const;
  void setPen(const Pen& pen);
  void moveTo(int row, int column);
  bool applyScrolls(const std::uint8_t* memory); // true when one was sent
  // Scrolls the terminal's rows top..bottom by count; the rows it opens are blank in the
  // colours memory holds there where the terminal allows, else unknown.
  void scrollRows(int top, int bottom, int count, bool down, const std::uint8_t* memory);
  void markOpened(int first, int last, bool blankIn, std::uint8_t attr);
  // Rows that moved as a block, found by comparing rows: sent as a scroll when that
  // costs fewer bytes than drawing them again.
  void detectScroll(const std::uint8_t* memory);
  void drawRow(int row, const std::uint8_t* memory, bool blinkEnabled);
  // A row whose cells moved sideways (the page scrolled to the left or right) is
  // shifted on the terminal with DCH or ICH when that costs fewer bytes.
  void shiftRow(int row, const std::uint8_t* memory);
  void placeCursor(const VideoState& video);
  void drawNotice();

  static constexpr std::uint32_t Unknown = 0x10000;

  // Whether the row shows exactly these 160 bytes of video memory (every cell known).
  bool rowShows(int row, const std::uint8_t* rowMemory) const;

  TerminalCaps caps_;
  int rows_;
  int termRows_ = 25, termColumns_ = 80;
  int visibleRows_ = 25, visibleColumns_ = 80;
  // What a row of the terminal shows. A scroll moves rows by renumbering them
  // (rowSlot_), not by copying what they show.
  struct ShownRow {
    std::uint32_t cells[80]; // attr << 8 | char, or Unknown
    // exact: every cell is known and bytes holds the row as video memory bytes, so
    // that an unchanged row is found by one comparison of 160 bytes.
    bool exact;
    std::uint8_t bytes[160];
  };
  std::vector<ShownRow> shownRows_;
  std::vector<int> rowSlot_; // terminal row to its entry of shownRows_
  ShownRow& shown(int row) {
    return shownRows_[static_cast<std::size_t>(rowSlot_[static_cast<std::size_t>(row)])];
  }
  const ShownRow& shown(int row) const {
    return shownRows_[static_cast<std::size_t>(rowSlot_[static_cast<std::size_t>(row)])];
  }
  Pen pens_[2][256]; // penOf by blinking and attribute
  std::vector<RendererScroll> scrolls_;
  std::string glyphs_[256];
  std::string out_;
  bool clearFirst_ = true;
  bool pendingBell_ = false;
  bool blinkShown_ = false;
  bool penKnown_ = false;
  Pen pen_;
  int curRow_ = -1, curColumn_ = -1; // -1: not known
  int cursorVisible_ = -1;           // -1 not known, 0 hidden, 1 shown
  int cursorShape_ = -1;             // 0 underline, 1 block
  int focusRow_ = -1, focusColumn_ = -1;
  bool shapeSent_ = false;
};
