// The page view: one book line drawn on a row (margin, sideways scroll, emphasis,
// tabs, dictionary entries, raw lines), the page and the ten movements.
#include <gtest/gtest.h>

#include "book/dictionary.h"
#include "reader/page_view.h"
#include "reader/reader_state.h"
#include "tests/support/reader_harness.h"
#include "toolkit/screen.h"

namespace {

// Scheme 0: normal text 07h, emphasis 0Eh. Attributes are compared as 'n' and 'e'.
std::string attrPattern(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    const std::uint8_t a = screenAttr(c, row);
    // Any other attribute becomes '?'. The 4Fh filling that the tests lay down first therefore
    // shows up wherever a cell was not redrawn.
    s += a == 0x07 ? 'n' : a == 0x0E ? 'e' : '?';
  }
  return s;
}

// resize also cuts a longer string to 80, so an expected text must fit the row by itself.
std::string padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

// The text of some dictionary entry of this length, and its code.
std::string entryOfLength(unsigned length) {
  for (unsigned i = 0; i < DictionaryEntries; ++i)
    if (Dictionary[i].length == length) return std::string(Dictionary[i].text());
  // The failure is recorded without stopping, and a string of the requested length is still
  // returned so that the case table can be built.
  ADD_FAILURE() << "no dictionary entry of " << length << " characters";
  return std::string(length, '?');
}
std::string code(const std::string& entry) {
  return std::string(1, dictionaryCode(entry));
}

struct DrawCase {
  std::string name;
  std::string line; // stored bytes
  std::uint8_t margin;
  std::uint8_t hScroll;
  bool dictionary;
  std::string text;  // the row as drawn (filled with blanks to 80)
  std::string attrs; // 'n'/'e' for every column; empty: all normal
};

// An item's column is margin + position in the line - hScroll, and a scrolled row keeps column 1
// blank. With margin 2 and scroll 3, "ab\tc" puts b at column 1 (blank), the 8 blanks of the tab
// at 2 to 9 and c at 10. A format code in the skipped part has no effect: unscrolled, c to f are
// in emphasis, but scrolled by 2 the whole row is normal.
std::vector<DrawCase> drawCases() {
  // The lengths are chosen for the edges. From column 79 an entry of 2 just fits, while one of 3
  // would need column 81 and is left out whole, so the Z after it lands at 79. The entry of 5 is
  // cut by a scroll of 1.
  const std::string e2 = entryOfLength(2), e3 = entryOfLength(3), e5 = entryOfLength(5);
  // A tab is 8 columns wide: after 71 characters it ends at 79 and leaves column 80 for the Y,
  // after 72 it uses up the row, and after 77 only three of its blanks fit.
  const std::string x71(71, 'X'), x72(72, 'X'), x77(77, 'X'), x78(78, 'X');
  // Some literals are split after a code because a hex escape takes in every hex digit that
  // follows: "\x06b" would be one character, not 06h and then b.
  return {
      {"margin", "abc", 3, 0, false, "   abc", ""},
      {"margin_shrinks_by_scroll", "abc", 5, 1, false, "    abc", ""},
      {"scroll_equal_to_margin_hides_first", "abc", 5, 5, false, " bc", ""},
      {"one_character_line_hidden", "a", 5, 5, false, "", ""},
      {"hidden_when_only_last_item_left", "abcdefg", 0, 6, false, "", ""},
      {"last_item_at_column_2", "abcdefgh", 0, 6, false, " h", ""},
      {"margin_and_tab_in_view", "ab\tc", 2, 3, false, std::string(9, ' ') + "c", ""},
      {"straddling_tab_not_drawn", "\tXY", 0, 4, false, "    XY", ""},
      {"straddling_entry_not_drawn", code(e5) + "Z", 0, 1, true, "    Z", ""},
      {"emphasis_codes",
       "\x03u\x04\x06"
       "b\x05\x10i\x11n",
       0, 0, false, "ubin", "eeen" + std::string(76, 'n')},
      {"format_code_in_skipped_part",
       "ab\x06"
       "cdef\x05g",
       0, 2, false, " defg", ""},
      {"format_code_unscrolled",
       "ab\x06"
       "cdef\x05g",
       0, 0, false, "abcdefg", "nneeee" + std::string(74, 'n')},
      {"trailing_blanks_in_attr_in_force",
       "a\x06"
       "b",
       0, 0, false, "ab", "n" + std::string(79, 'e')},
      {"section_mark_takes_no_column", "a~b~", 0, 0, false, "ab", ""},
      {"dictionary_entry_expanded", "a" + code(e3) + "b", 0, 0, true, "a" + e3 + "b", ""},
      {"entry_at_79_not_drawn", x78 + code(e3) + "Z", 0, 0, true, x78 + "Z", ""},
      {"entry_at_79_that_fits", x78 + code(e2), 0, 0, true, x78 + e2, ""},
      {"raw_line", "\x01" + code(e5) + code(e5) + "Z", 0, 0, true, code(e5) + code(e5) + "Z", ""},
      {"raw_line_scrolled_one_column_each", "\x01" + code(e5) + code(e5) + "Z", 0, 1, true, " Z",
       ""},
      {"no_dictionary_bytes_are_characters",
       "\x01"
       "\xA0Z",
       0, 0, false, "\x01\xA0Z", ""},
      {"tab", "a\tb", 0, 0, false, "a        b", ""},
      {"tab_at_72", x71 + "\tY", 0, 0, false, x71 + "        Y", ""},
      {"tab_at_73_fills_row", x72 + "\tYZ", 0, 0, false, x72, ""},
      {"tab_at_78_fills_row_in_emphasis", x77 + "\x06\tY", 0, 0, false, x77,
       std::string(77, 'n') + "eee"},
      {"characters_past_80_dropped", std::string(85, 'c') + "\x06", 0, 0, false,
       std::string(80, 'c'), std::string(80, 'n')},
  };
}

class DrawLine : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawLine, DrawsTheWholeRow) {
  const DrawCase& c = GetParam();
  BookSpec book;
  book.title = "Draw";
  book.leftMargin = c.margin;
  book.dictionaryUsed = c.dictionary;
  book.lines = {c.line};
  startOnly(book);
  // Marks the row in a foreign attribute, so a cell that drawLine leaves alone fails both the text
  // and the attribute comparison.
  fastWrite(1, 2, 0x4F, makeString(std::string(80, '#')));
  state.hScroll = c.hScroll;
  // The arguments are the book line, counted from 1, and the screen row.
  drawLine(1, 2);
  EXPECT_EQ(screenText(2), padded(c.text));
  EXPECT_EQ(attrPattern(2), c.attrs.empty() ? std::string(80, 'n') : c.attrs);
  EXPECT_EQ(screenText(3), std::string(80, ' ')) << "nothing beyond column 80";
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawLine, ::testing::ValuesIn(drawCases()),
                         [](const auto& param) { return param.param.name; });

TEST(DrawLineRows, LinePastTheEndIsBlankAndRawFlagFollowsLine) {
  BookSpec book;
  book.title = "Raw";
  book.dictionaryUsed = true;
  book.lines = {"\x01raw", "plain"};
  startOnly(book);
  drawLine(1, 5);
  EXPECT_TRUE(state.rawLine);
  // Without fresh marks, a drawLine that did nothing for a missing line could not be told from one
  // that blanks the row.
  fastWrite(1, 5, 0x4F, makeString(std::string(80, '#')));
  drawLine(3, 5);
  EXPECT_EQ(screenText(5), std::string(80, ' '));
  EXPECT_EQ(attrPattern(5), std::string(80, 'n'));
  drawLine(2, 5);
  EXPECT_FALSE(state.rawLine);
}

TEST(DrawLineRows, LineRunningToTheEndOfTheTextBlockStopsThere) {
  startOnly(numberedBook(1));
  // A damaged image: line 1 starts three bytes before the block's end, no line end.
  state.header->lineOffsets[0].set(TextBlockSize - 3);
  // No byte after the offset ends the line, so only the limit of the block can stop the drawing.
  for (std::size_t i = TextBlockSize - 3; i < TextBlockSize; ++i) state.textBlock->bytes[i] = 'x';
  state.hScroll = 0;
  drawLine(1, 2);
  EXPECT_EQ(screenText(2), padded("xxx"));
  // The three x move to columns 0, 1 and 2, and only the last is drawn.
  state.hScroll = 1;
  drawLine(1, 2);
  EXPECT_EQ(screenText(2), padded(" x"));
}

using Movement = void (*)();

struct MoveStep {
  Movement move;
  std::uint16_t topLine;
};

// The steps of a case run in one session, each starting from the top line the previous one left.
struct MoveCase {
  std::string name;
  unsigned lines;
  int rows;
  std::vector<MoveStep> steps;
};

// With 25 rows the text has rows 2 to 24, 23 lines, and a page moves 22 so that one line stays in
// view: 1, 23, 45, 67, 89. Moving down is refused once the last line is on the page, so 89 stays,
// and so does 78, the end position (100 - 23 + 1). Upward moves stop at 1. With 50 rows the page
// is 48 lines and the step 47. In the last case goToEnd goes back from 23 to 2.
std::vector<MoveCase> moveCases() {
  return {
      {"page_down_100_lines",
       100,
       25,
       {{pageDown, 23},
        {pageDown, 45},
        {pageDown, 67},
        {pageDown, 89},
        {pageDown, 89},
        {lineDown, 89},
        {pageUp, 67},
        {lineUp, 66}}},
      {"end_and_back_100_lines",
       100,
       25,
       {{goToEnd, 78},
        {pageDown, 78},
        {lineDown, 78},
        {pageUp, 56},
        {goToStart, 1},
        {lineDown, 2},
        {pageUp, 1},
        {lineUp, 1}}},
      {"page_up_from_below_23", 100, 25, {{pageDown, 23}, {lineUp, 22}, {pageUp, 1}}},
      {"page_up_from_23", 100, 25, {{pageDown, 23}, {pageUp, 1}}},
      {"fifty_rows",
       100,
       50,
       {{pageDown, 48}, {pageDown, 95}, {pageDown, 95}, {goToEnd, 53}, {pageUp, 6}, {pageUp, 1}}},
      {"shorter_than_page", 23, 25, {{lineDown, 1}, {pageDown, 1}, {goToEnd, 1}, {pageUp, 1}}},
      {"one_line_more_than_page", 24, 25, {{pageDown, 23}, {goToEnd, 2}, {lineDown, 2}}},
  };
}

class Movements : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Movements, MoveWithinTheirLimits) {
  const MoveCase& c = GetParam();
  RunOptions o;
  o.machine.rows = c.rows;
  startOnly(numberedBook(c.lines), "", o);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    c.steps[i].move();
    EXPECT_EQ(state.topLine, c.steps[i].topLine) << "step " << i + 1;
    EXPECT_EQ(state.linesAbove, state.topLine - 1);
    EXPECT_EQ(screenText(2), padded("Line " + std::to_string(state.topLine))) << "step " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Movements, ::testing::ValuesIn(moveCases()),
                         [](const auto& param) { return param.param.name; });

TEST(PageView, LastPageEndsInBlankRowsAndStatusLinesStay) {
  startOnly(numberedBook(100));
  const std::string top = screenText(1), bottom = screenText(25);
  for (int i = 0; i < 4; ++i) pageDown();
  for (int r = 2; r <= 13; ++r) EXPECT_EQ(screenText(r), padded("Line " + std::to_string(87 + r)));
  for (int r = 14; r <= 24; ++r) EXPECT_EQ(screenText(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(screenText(1), top);
  EXPECT_EQ(screenText(25), bottom) << "movements leave the position field to the loop";
}

TEST(PageView, LineScrollMovesTextRowsOnly) {
  BookSpec book = numberedBook(100);
  book.colourScheme = 10; // text white on blue: the entering row is drawn, not left blank
  startOnly(book);
  const std::string top = screenText(1), bottom = screenText(25);
  lineDown();
  EXPECT_EQ(screenText(2), padded("Line 2"));
  EXPECT_EQ(screenText(23), padded("Line 23"));
  EXPECT_EQ(screenText(24), padded("Line 24"));
  lineDown();
  lineUp();
  EXPECT_EQ(screenText(2), padded("Line 2"));
  EXPECT_EQ(screenText(3), padded("Line 3"));
  EXPECT_EQ(screenText(24), padded("Line 24"));
  EXPECT_EQ(screenAttrs(2), std::string(80, '\x1F'));
  EXPECT_EQ(screenAttrs(24), std::string(80, '\x1F'));
  EXPECT_EQ(screenText(1), top);
  EXPECT_EQ(screenText(25), bottom);
}

TEST(PageView, FiftyRowScreen) {
  RunOptions o;
  o.machine.rows = 50;
  startOnly(numberedBook(100), "", o);
  EXPECT_EQ(screenText(49), padded("Line 48"));
  // The last line in view is 48 of 100, hence 48%.
  EXPECT_EQ(screenTextAt(1, 50, 14), " L:   48  48% ");
  goToEnd();
  EXPECT_EQ(screenText(2), padded("Line 53"));
  EXPECT_EQ(screenText(49), padded("Line 100"));
  shiftRight();
  EXPECT_EQ(screenText(49), padded(" ne 100"));
  // The line entering at the top must be drawn with the sideways scroll in force, like the rows
  // that were moved.
  lineUp();
  EXPECT_EQ(screenText(2), padded(" ne 52"));
  EXPECT_EQ(screenText(49), padded(" ne 99"));
  EXPECT_EQ(screenTextAt(1, 50, 3), " L:") << "the bottom row does not move";
}

TEST(PageView, SidewaysLimits) {
  startOnly(numberedBook(3));
  for (int i = 0; i < 186; ++i) shiftRight();
  EXPECT_EQ(state.hScroll, 186);
  shiftRight();
  EXPECT_EQ(state.hScroll, 186);
  tabRight();
  EXPECT_EQ(state.hScroll, 186);
  // The limit of 186 is tested before the step, not after it: from 185 a tab of 8 is still allowed
  // and reaches 193.
  state.hScroll = 185;
  tabRight();
  EXPECT_EQ(state.hScroll, 193);
  tabLeft();
  EXPECT_EQ(state.hScroll, 185);
  // Less than a full tab from the left edge, the scroll stops at 0.
  state.hScroll = 5;
  tabLeft();
  EXPECT_EQ(state.hScroll, 0);
  shiftRight();
  EXPECT_EQ(screenText(2), padded(" ne 1")) << "L scrolled off, i under the blank column 1";
  shiftLeft();
  EXPECT_EQ(screenText(2), padded("Line 1"));
}

TEST(PageView, BlockedMovesDoNotRedraw) {
  // The three lines fit on one page and nothing is scrolled, so none of these has anywhere to go.
  const Movement blocked[] = {shiftLeft, lineUp, pageUp, lineDown, pageDown, goToEnd};
  startOnly(numberedBook(3));
  for (Movement m : blocked) {
    fastWrite(1, 2, 0x4F, makeString("marker"));
    m();
    EXPECT_EQ(screenTextAt(1, 2, 6), "marker");
  }
  // These two redraw the page even when the position does not change, so the marker must be gone.
  const Movement always[] = {goToStart, tabLeft};
  for (Movement m : always) {
    fastWrite(1, 2, 0x4F, makeString("marker"));
    m();
    EXPECT_EQ(screenText(2), padded("Line 1"));
  }
}

} // namespace
