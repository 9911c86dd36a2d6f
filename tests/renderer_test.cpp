// The screen renderer, read back by a real terminal emulator (libvterm): every cell's
// glyph and colours and the cursor must be what the PC screen shows, for first frames,
// changed and unchanged frames, scrolls, both blink modes and each kind of terminal.
#include <gtest/gtest.h>

#include <vterm.h>

#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/screen_renderer.h"

namespace {

// ANSI colour numbers of the PC colours 0 to 15: black, blue, green, cyan, red,
// magenta, brown, light grey, then their bright forms.
constexpr int AnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Terminal {
  VTerm* vt;
  VTermScreen* screen;
  bool cursorVisible = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;

  Terminal(int rows, int columns, bool utf8 = true) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, utf8);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &Terminal::onProp,
                                                   nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Terminal() { vterm_free(vt); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static int onProp(VTermProp prop, VTermValue* value, void* user) {
    auto* t = static_cast<Terminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) t->cursorShape = value->number;
    return 1;
  }
  void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
    return p;
  }
};

struct Screen {
  int rows;
  std::vector<std::uint8_t> memory;
  VideoState video;
  explicit Screen(int r) : rows(r), memory(static_cast<std::size_t>(r) * 160) {
    for (std::size_t i = 0; i < memory.size(); i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
    video.cursorStart = 14; // hidden
    video.cursorEnd = 0;
  }
  std::uint8_t& ch(int row, int column) { return memory[row * 160 + column * 2]; }
  std::uint8_t& attr(int row, int column) { return memory[row * 160 + column * 2 + 1]; }
  void text(int row, int column, const std::string& s, std::uint8_t a) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      ch(row, column + static_cast<int>(i)) = static_cast<std::uint8_t>(s[i]);
      attr(row, column + static_cast<int>(i)) = a;
    }
  }
};

int indexOf(const VTermColor& c) {
  return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_FG(&c) &&
                 !VTERM_COLOR_IS_DEFAULT_BG(&c)
             ? c.indexed.idx
             : -1;
}

std::uint32_t glyphOf(const VTermScreenCell& c) {
  return c.chars[0] == 0 ? U' ' : c.chars[0];
}

// Every cell as a 16-colour terminal must show it: the glyph, the foreground (where a
// glyph shows it), the background, blinking.
void expectShows(const Terminal& t, Screen& s, int rows = -1, int columns = 80) {
  if (rows < 0) rows = s.rows;
  int failures = 0;
  for (int r = 0; r < rows && failures < 5; ++r)
    for (int c = 0; c < columns && failures < 5; ++c) {
      const VTermScreenCell cell = t.cell(r, c);
      const std::uint8_t ch = s.ch(r, c), a = s.attr(r, c);
      const bool blink = s.video.blinkEnabled;
      const int bg = AnsiOfPc[(a >> 4) & (blink ? 7 : 15)];
      const bool blank = Cp437ToUnicode[ch] == U' ';
      bool ok = glyphOf(cell) == Cp437ToUnicode[ch] && indexOf(cell.bg) == bg &&
                (blank || indexOf(cell.fg) == AnsiOfPc[a & 15]) &&
                (blank || cell.attrs.blink == (blink && (a & 0x80))) && !cell.attrs.bold;
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "row " << r << " column " << c << ": char " << int(ch) << " attr "
                      << int(a) << " shows U+" << std::hex << glyphOf(cell) << std::dec << " fg "
                      << indexOf(cell.fg) << " bg " << indexOf(cell.bg) << " blink "
                      << cell.attrs.blink << " bold " << cell.attrs.bold;
      }
    }
}

// Every byte sent is a glyph, CR, LF, BEL or part of an escape sequence the renderer
// wrote; nothing from the screen's cells acts as a control code.
void expectNoStrayControls(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences";
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
      continue;
    }
    EXPECT_TRUE(b >= 0x20 ? b != 0x7F : (b == '\r' || b == '\n' || b == '\a'))
        << "control byte " << int(b) << " at " << i;
  }
}

TerminalCaps xtermCaps() {
  TerminalCaps caps;
  caps.cursorUnderline = "\x1b[3 q";
  caps.cursorBlock = "\x1b[1 q";
  return caps;
}

// All 256 glyphs, all 256 attributes, and mixtures of both, over the whole screen.
void fillEveryGlyphAndAttribute(Screen& s) {
  for (int k = 0; k < s.rows * 80; ++k) {
    s.ch(k / 80, k % 80) = static_cast<std::uint8_t>(k);
    s.attr(k / 80, k % 80) = static_cast<std::uint8_t>(k + (k >> 8) * 37);
  }
}

TEST(Renderer, EveryGlyphAndAttributeInBothBlinkModes) {
  Screen s(25);
  fillEveryGlyphAndAttribute(s);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  s.video.blinkEnabled = false;
  std::string bytes = r.frame(s.memory.data(), s.video);
  expectNoStrayControls(bytes);
  t.feed(bytes);
  expectShows(t, s);
  // Blinking switched on: bit 7 now blinks on the normal background.
  s.video.blinkEnabled = true;
  bytes = r.frame(s.memory.data(), s.video);
  expectNoStrayControls(bytes);
  t.feed(bytes);
  expectShows(t, s);
  // And off again, on a renderer that starts in blink mode.
  ScreenRenderer r2(xtermCaps(), 25);
  Terminal t2(25, 80);
  t2.feed(r2.frame(s.memory.data(), s.video));
  expectShows(t2, s);
  s.video.blinkEnabled = false;
  t2.feed(r2.frame(s.memory.data(), s.video));
  expectShows(t2, s);
}

TEST(Renderer, OnlyChangesAreSentAndAnUnchangedFrameSendsNothing) {
  Screen s(25);
  for (int row = 0; row < 25; ++row)
    s.text(row, 0, "Row " + std::to_string(row) + " of the page", 0x1F);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));
  expectShows(t, s);
  EXPECT_EQ(r.frame(s.memory.data(), s.video), "") << "nothing changed";

  s.text(10, 5, "abc", 0x1F);
  std::string bytes = r.frame(s.memory.data(), s.video);
  EXPECT_LE(bytes.size(), 20u) << "a move, the attribute and three characters: "
                               << testing::PrintToString(bytes);
  t.feed(bytes);
  expectShows(t, s);

  // An attribute change alone, and changes far apart on one row.
  s.attr(3, 2) = 0x4E;
  s.text(3, 70, "xy", 0x1F);
  t.feed(r.frame(s.memory.data(), s.video));
  expectShows(t, s);

  // The cursor shown at a place, moved, and hidden again.
  s.video.cursorStart = 6;
  s.video.cursorEnd = 7;
  s.video.cursorRow = 24;
  s.video.cursorColumn = 10;
  t.feed(r.frame(s.memory.data(), s.video));
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursor().row, 24);
  EXPECT_EQ(t.cursor().col, 10);
  s.video.cursorColumn = 11;
  bytes = r.frame(s.memory.data(), s.video);
  EXPECT_LE(bytes.size(), 8u) << testing::PrintToString(bytes);
  t.feed(bytes);
  EXPECT_EQ(t.cursor().col, 11);
  s.video.cursorStart = 14;
  s.video.cursorEnd = 0;
  t.feed(r.frame(s.memory.data(), s.video));
  EXPECT_FALSE(t.cursorVisible);
}

// While the cursor is hidden it stands at the focus, where a screen reader looks: moved
// there once after each frame that drew something, and not moved at all by a frame
// with nothing new. A shown cursor stands where the program put it, focus or not.
TEST(Renderer, AHiddenCursorStandsAtTheFocusWithoutNeedlessMoves) {
  Screen s(25);
  s.text(1, 0, "Top line of the page", 0x07);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  r.setFocus(1, 0);
  t.feed(r.frame(s.memory.data(), s.video));
  EXPECT_FALSE(t.cursorVisible);
  EXPECT_EQ(t.cursor().row, 1);
  EXPECT_EQ(t.cursor().col, 0);
  EXPECT_EQ(r.frame(s.memory.data(), s.video), "") << "nothing changed, nothing sent";
  // A change elsewhere: drawn, then the cursor back at the focus with one move.
  s.text(24, 5, "42", 0x70);
  std::string bytes = r.frame(s.memory.data(), s.video);
  t.feed(bytes);
  EXPECT_EQ(t.cursor().row, 1);
  EXPECT_EQ(t.cursor().col, 0);
  EXPECT_EQ(bytes.size() - bytes.find("42") - 2, std::string("\x1b[2H").size())
      << testing::PrintToString(bytes);
  // The focus moves (a search match): only the move is sent.
  r.setFocus(11, 30);
  bytes = r.frame(s.memory.data(), s.video);
  t.feed(bytes);
  EXPECT_EQ(t.cursor().row, 11);
  EXPECT_EQ(t.cursor().col, 30);
  EXPECT_LE(bytes.size(), 8u) << testing::PrintToString(bytes);
  EXPECT_EQ(r.frame(s.memory.data(), s.video), "");
  // Shown, the cursor stands where the program put it.
  s.video.cursorStart = 6;
  s.video.cursorEnd = 7;
  s.video.cursorRow = 24;
  s.video.cursorColumn = 50;
  t.feed(r.frame(s.memory.data(), s.video));
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursor().row, 24);
  EXPECT_EQ(t.cursor().col, 50);
}

TEST(Renderer, ConsoleScrollIsATerminalScrollOfOneLine) {
  Screen s(25);
  for (int row = 1; row < 24; ++row)
    s.text(row, 0, "Book line number " + std::to_string(row) + " with some words on it", 0x1E);
  s.text(0, 0, "Title", 0x70);
  s.text(24, 0, "Status", 0x70);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));

  // The console deletes row 2 of the window rows 2..24: rows 3..24 move up and row 24
  // is blank; the page view then writes the new bottom line.
  for (int row = 1; row < 23; ++row)
    for (int c = 0; c < 160; ++c) s.memory[row * 160 + c] = s.memory[(row + 1) * 160 + c];
  for (int c = 0; c < 80; ++c) {
    s.ch(23, c) = ' ';
    s.attr(23, c) = 0x1E;
  }
  r.scrolled(1, 2, 80, 24, false);
  s.text(23, 0, "Book line number 24 with some words on it", 0x1E);
  std::string bytes = r.frame(s.memory.data(), s.video);
  EXPECT_LT(bytes.size(), 90u) << "one line, not a page: " << testing::PrintToString(bytes);
  t.feed(bytes);
  expectShows(t, s);

  // And back: an insert at row 2 moves rows 2..23 down.
  for (int row = 23; row > 1; --row)
    for (int c = 0; c < 160; ++c) s.memory[row * 160 + c] = s.memory[(row - 1) * 160 + c];
  s.text(1, 0, "Book line number 0 is new here                                  ", 0x1E);
  r.scrolled(1, 2, 80, 24, true);
  bytes = r.frame(s.memory.data(), s.video);
  EXPECT_LT(bytes.size(), 120u) << testing::PrintToString(bytes);
  t.feed(bytes);
  expectShows(t, s);
}

TEST(Renderer, RowsRedrawnOneRowFurtherOnAreScrolledWithoutAHint) {
  // The page drawn again two lines further on (as a redraw of every row does it):
  // the terminal scrolls, and only the two new lines and the status line are drawn.
  auto line = [](int n) {
    return "Line " + std::to_string(n) + " of a page of the book, long enough";
  };
  Screen s(25);
  auto drawPage = [&](int top) {
    for (int row = 1; row < 24; ++row) {
      for (int c = 0; c < 80; ++c) s.ch(row, c) = ' ';
      s.text(row, 0, line(top + row - 1), 0x17);
    }
    s.text(24, 0, "Top line " + std::to_string(top) + "  ", 0x70);
  };
  drawPage(1);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));
  for (int top : {3, 1, 24}) { // on, back, and a whole page on (one row stays in view)
    drawPage(top);
    const std::string bytes = r.frame(s.memory.data(), s.video);
    t.feed(bytes);
    expectShows(t, s);
    if (top != 24) {
      EXPECT_LT(bytes.size(), 200u)
          << "from top line to " << top << ": " << testing::PrintToString(bytes);
    }
  }
}

TEST(Renderer, LinesAScrollOpensAreBlankInThePageColourOnlyWithin80Columns) {
  // A page of long lines on blue, then a whole page on with one line kept (as a PgDn
  // draws it) of short lines: the rows the scroll opens take the page's blue from the
  // terminal, so the short lines need no erasing to their end; on a wider terminal the
  // opened rows keep the terminal's own colours beyond column 80.
  Screen s(25);
  auto line = [](int n) {
    return "Line " + std::to_string(n) +
           (n <= 23 ? " of the first page, long enough to reach well past the middle" : " short");
  };
  auto drawPage = [&](int top) {
    for (int row = 1; row < 24; ++row) {
      for (int c = 0; c < 80; ++c) {
        s.ch(row, c) = ' ';
        s.attr(row, c) = 0x1E;
      }
      s.text(row, 0, line(top + row - 1), 0x1E);
    }
    s.text(0, 0, "Title", 0x70);
    s.text(24, 0, "Status " + std::to_string(top) + "  ", 0x70);
  };
  for (const int columns : {80, 100}) {
    ScreenRenderer r(xtermCaps(), 25);
    r.resize(25, columns);
    Terminal t(25, columns);
    drawPage(1);
    t.feed(r.frame(s.memory.data(), s.video));
    drawPage(23);
    const std::string bytes = r.frame(s.memory.data(), s.video);
    t.feed(bytes);
    expectShows(t, s);
    for (int row = 1; row < 24; ++row)
      for (int c = 80; c < columns; ++c) {
        const VTermScreenCell cell = t.cell(row, c);
        ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
            << "row " << row << " column " << c << " of " << columns;
      }
    if (columns == 80) {
      // Erasing sequences (EL, ECH): only for the status line.
      std::size_t erases = 0;
      for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
           at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && (bytes[end] == 'K' || bytes[end] == 'X')) ++erases;
      }
      EXPECT_LE(erases, 1u) << testing::PrintToString(bytes);
    }
  }
}

TEST(Renderer, RowsMovedSidewaysAreShiftedNotRedrawn) {
  // The page scrolled one column to the right and back (the text moves left, then
  // right): each row is shifted on the terminal and only the cells it opens are drawn.
  const std::string text =
      "The quick brown fox jumps over the lazy dog, and then it jumps back again, "
      "over and over, until the page runs out of room for it.";
  Screen s(25);
  auto drawAt = [&](int scroll) {
    for (int row = 1; row < 24; ++row)
      s.text(row, 0, (text + std::to_string(row) + "    ").substr(scroll, 80), 0x1E);
  };
  drawAt(0);
  ScreenRenderer r(xtermCaps(), 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));
  for (int scroll : {1, 0, 3}) {
    drawAt(scroll);
    const std::string bytes = r.frame(s.memory.data(), s.video);
    t.feed(bytes);
    expectShows(t, s);
    EXPECT_LT(bytes.size(), 23u * 20)
        << "to column " << scroll << ": " << testing::PrintToString(bytes);
  }
  // On a terminal wider than 80 columns a shift would move cells past column 80: the
  // rows are drawn instead, and the screen is right all the same.
  ScreenRenderer wide(xtermCaps(), 25);
  wide.resize(25, 100);
  Terminal tw(25, 100);
  drawAt(0);
  tw.feed(wide.frame(s.memory.data(), s.video));
  drawAt(2);
  tw.feed(wide.frame(s.memory.data(), s.video));
  expectShows(tw, s);
  for (int row = 1; row < 24; ++row)
    EXPECT_EQ(glyphOf(tw.cell(row, 80)), U' ') << "nothing beyond column 80, row " << row;
}

TEST(Renderer, CursorShapeAndVisibilityFollowTheScanLines) {
  struct Case {
    std::uint8_t start, end;
    bool mono, visible;
    int shape;
  };
  const Case cases[] = {
      {6, 7, false, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {0, 7, false, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {12, 13, true, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {0, 13, true, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {14, 0, false, false, 0},
      {7, 6, false, false, 0},
      {0x26, 7, false, false, 0}, // bit 5 of the start line switches the cursor off
  };
  for (const Case& c : cases) {
    Screen s(25);
    s.video.cursorStart = c.start;
    s.video.cursorEnd = c.end;
    s.video.cursorRow = 3;
    s.video.cursorColumn = 40;
    TerminalCaps caps = xtermCaps();
    caps.mono = c.mono;
    ScreenRenderer r(caps, 25);
    Terminal t(25, 80);
    t.feed(r.frame(s.memory.data(), s.video));
    EXPECT_EQ(t.cursorVisible, c.visible) << int(c.start) << "-" << int(c.end);
    if (!c.visible) continue;
    EXPECT_EQ(t.cursorShape, c.shape) << int(c.start) << "-" << int(c.end);
    EXPECT_EQ(t.cursor().row, 3);
    EXPECT_EQ(t.cursor().col, 40);
  }
}

TEST(Renderer, EightColourTerminalShowsBrightForegroundsByBold) {
  Screen s(25);
  s.video.blinkEnabled = false;
  s.text(0, 0, "Yellow on blue", 0x1E);
  s.text(1, 0, "Grey on bright red", 0xC7);
  s.text(2, 0, "Bright white on black", 0x0F);
  TerminalCaps caps = xtermCaps();
  caps.colours = 8;
  ScreenRenderer r(caps, 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));
  struct Expect {
    int row, fg, bg;
    bool bold;
  };
  for (const Expect e : {Expect{0, 3, 4, true}, Expect{1, 7, 1, false}, Expect{2, 7, 0, true}}) {
    const VTermScreenCell c = t.cell(e.row, 0);
    EXPECT_EQ(indexOf(c.fg), e.fg) << "row " << e.row;
    EXPECT_EQ(indexOf(c.bg), e.bg) << "row " << e.row;
    EXPECT_EQ(c.attrs.bold != 0, e.bold) << "row " << e.row;
  }
}

TEST(Renderer, MonochromeAdapterShowsGreysUnderlineIntenseAndReverse) {
  Screen s(25);
  struct Expect {
    std::uint8_t attr;
    int fg, bg;
    bool underline;
  };
  const Expect cases[] = {
      {0x07, 7, 0, false}, {0x0F, 15, 0, false}, {0x01, 7, 0, true},
      {0x09, 15, 0, true}, {0x70, 0, 7, false},  {0x00, 0, 0, false},
  };
  for (int i = 0; i < 6; ++i) s.text(i, 0, "Mono", cases[i].attr);
  TerminalCaps caps = xtermCaps();
  caps.mono = true;
  ScreenRenderer r(caps, 25);
  Terminal t(25, 80);
  t.feed(r.frame(s.memory.data(), s.video));
  for (int i = 0; i < 6; ++i) {
    const VTermScreenCell c = t.cell(i, 0);
    EXPECT_EQ(indexOf(c.fg), cases[i].fg) << "attr " << int(cases[i].attr);
    EXPECT_EQ(indexOf(c.bg), cases[i].bg) << "attr " << int(cases[i].attr);
    EXPECT_EQ(c.attrs.underline != 0, cases[i].underline) << "attr " << int(cases[i].attr);
  }
}

TEST(Renderer, WithoutUtf8EveryGlyphIsAnAsciiStandIn) {
  Screen s(25);
  fillEveryGlyphAndAttribute(s);
  TerminalCaps caps = xtermCaps();
  caps.utf8 = false;
  ScreenRenderer r(caps, 25);
  Terminal t(25, 80, false);
  const std::string bytes = r.frame(s.memory.data(), s.video);
  for (char b : bytes) ASSERT_LT(static_cast<unsigned char>(b), 0x80) << "ASCII only";
  expectNoStrayControls(bytes);
  t.feed(bytes);
  for (int k = 0; k < 256; ++k) {
    const VTermScreenCell c = t.cell(k / 80, k % 80);
    EXPECT_EQ(glyphOf(c), static_cast<std::uint32_t>(Cp437ToAscii[k])) << "code " << k;
  }
  EXPECT_EQ(Cp437ToAscii[0xC4], '-');
  EXPECT_EQ(Cp437ToAscii[0xB3], '|');
  EXPECT_EQ(Cp437ToAscii[0xDA], '+');
}

// A stand-in that reads as another character changes what the text says ("5.00 + 0.02"
// for "5.00 ± 0.02", "x2" for "x²"): such codes show as "?" instead.
TEST(Renderer, AsciiStandInsNeverChangeTheMeaning) {
  struct Case {
    unsigned char code;
    char shown;
  };
  const Case cases[] = {
      {0xF1, '?'}, // ±
      {0xF2, '?'}, // ≥
      {0xF3, '?'}, // ≤
      {0xFC, '?'}, // ⁿ
      {0xFD, '?'}, // ²
      {0xF6, '/'}, // ÷
      {0xE6, 'u'}, // µ, as in "um" for micrometres
      {0x82, 'e'}, // é
      {0xF8, 'o'}, // °
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToAscii[c.code], c.shown) << "code " << int(c.code);
}

// A terminal smaller than the screen shows only a notice, wrapped to its width and
// centred, in reverse video; once the screen fits, all of it comes back.
TEST(Renderer, SmallTerminalShowsOnlyTheNoticeCentredThenAllOnceItFits) {
  struct Block {
    int row, column; // 0-based, where the row of the notice starts
    std::string text;
  };
  struct Case {
    int screenRows, rows, columns;
    std::vector<Block> notice;
  };
  const Case cases[] = {
      {25, 20, 60, {{9, 7, " Window too small: needs 80 x 25, has 60 x 20 "}}},
      {25, 25, 79, {{12, 16, " Window too small: needs 80 x 25, has 79 x 25 "}}},
      {25,
       3,
       20,
       {{0, 0, " Window too small:  "},
        {1, 0, " needs 80 x 25, has "},
        {2, 0, "       20 x 3       "}}},
      {50,
       10,
       40,
       {{4, 1, " Window too small: needs 80 x 50, has "},
        {5, 1, "               40 x 10                "}}},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    Screen s(c.screenRows);
    for (int row = 0; row < c.screenRows; ++row)
      s.text(row, 0, std::string(80, static_cast<char>('A' + row % 26)), 0x17);
    s.video.cursorStart = 6; // a cursor that would show
    s.video.cursorEnd = 7;
    ScreenRenderer r(xtermCaps(), c.screenRows);
    r.resize(c.rows, c.columns);
    Terminal t(c.rows, c.columns);
    t.feed(r.frame(s.memory.data(), s.video));
    std::vector<std::string> expected(static_cast<std::size_t>(c.rows),
                                      std::string(static_cast<std::size_t>(c.columns), ' '));
    std::vector<std::string> reverse = expected;
    for (const Block& b : c.notice) {
      expected[static_cast<std::size_t>(b.row)].replace(static_cast<std::size_t>(b.column),
                                                        b.text.size(), b.text);
      reverse[static_cast<std::size_t>(b.row)].replace(static_cast<std::size_t>(b.column),
                                                       b.text.size(), b.text.size(), 'R');
    }
    for (int row = 0; row < c.rows; ++row) {
      std::string shown, shownReverse;
      for (int column = 0; column < c.columns; ++column) {
        const VTermScreenCell cell = t.cell(row, column);
        const std::uint32_t g = glyphOf(cell);
        shown += g < 128 ? static_cast<char>(g) : '?';
        shownReverse += cell.attrs.reverse ? 'R' : ' ';
      }
      EXPECT_EQ(shown, expected[static_cast<std::size_t>(row)]) << name << ", row " << row;
      EXPECT_EQ(shownReverse, reverse[static_cast<std::size_t>(row)]) << name << ", row " << row;
    }
    EXPECT_FALSE(t.cursorVisible) << name;

    r.resize(c.screenRows, 80);
    vterm_set_size(t.vt, c.screenRows, 80);
    t.feed(r.frame(s.memory.data(), s.video));
    expectShows(t, s);
  }
}

} // namespace
