// The contents menu and the Info box on the emulated screen: item preparation, the
// one-, two- and three-column layouts, colours, arrow keys, type-ahead, Enter and Esc,
// and the Info box putting the screen back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "reader/contents_menu.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// "Item 7" followed by dots to width characters.
std::string itemName(unsigned k, unsigned width) {
  std::string s = "Item " + std::to_string(k);
  // resize cuts as well as fills, so width must leave room for the number: item 10 needs 7
  // characters, while width 6 gives a plain "Item 7". Dots are used because trailing blanks would
  // be trimmed when the items are prepared, and the menu width would come out smaller.
  s.resize(width, '.');
  return s;
}

// A book whose section k starts at line 3k + 1 (lines 1 to 3 are a lead-in), with
// the given menu items.
BookSpec bookWithItems(const std::vector<std::string>& items) {
  BookSpec b;
  b.title = "Menu Book";
  const unsigned lines = 3 * static_cast<unsigned>(items.size()) + 3;
  for (unsigned i = 1; i <= lines; ++i) b.lines.push_back("Line " + std::to_string(i));
  for (unsigned k = 1; k <= items.size(); ++k)
    b.sections.push_back({items[k - 1], static_cast<std::uint16_t>(3 * k + 1)});
  return b;
}

BookSpec numberedItems(unsigned n, unsigned width) {
  std::vector<std::string> items;
  for (unsigned k = 1; k <= n; ++k) items.push_back(itemName(k, width));
  return bookWithItems(items);
}

// Each repetition ends in a blank, so another key name can be appended directly: two times "Down"
// and then "Right" gives "Down Down Right".
std::string keysRepeated(const std::string& key, unsigned times) {
  std::string s;
  for (unsigned i = 0; i < times; ++i) s += key + " ";
  return s;
}

// Starts the program on the book; the menu reads the keys, and when they run out the
// program ends as after Ctrl-Break, which writes "^C" at the cursor (the echo place
// on the prompt row) and leaves the menu on the screen.
void menuOnScreen(const BookSpec& book, const std::string& keys,
                  const MachineConfig& machine = {}) {
  // The keys must leave the menu open. If they closed it, startProgram could return and catchHalt
  // would give -1 instead of 255.
  prepareReader(book, keys, machine);
  EXPECT_EQ(catchHalt(startProgram), 255);
}

// Starts the program on the book with keys that close the menu.
void menuClosedBy(const BookSpec& book, const std::string& keys) {
  // No halt is expected here. Keys after the one that closes the menu stay unread, and some tests
  // rely on that to feed a second opening.
  startOnly(book, keys);
}

// These two colours hold for the tests on a colour display with the default menu scheme; the table
// for MenuColour has the other combinations.
constexpr std::uint8_t MenuAttr = 0x1F;      // white on blue
constexpr std::uint8_t HighlightAttr = 0x30; // black on cyan

// ---------------------------------------------------------------- preparation

TEST(MenuItems, TrimmedThenFilledToTheLongest) {
  // Preparation works in the book's own header, where menuItem reads the result back. The width is
  // the longest name after trimming, here the 13 characters of "A longer name"; the 8 characters
  // of "Short   " count as 5 and are then filled up to 13.
  startOnly(bookWithItems({"Short   ", "A longer name", "Mid  "}), "Esc");
  EXPECT_EQ(state.menuItemWidth, 13);
  EXPECT_EQ(menuItem(*state.header, 1).text(), "Short        ");
  EXPECT_EQ(menuItem(*state.header, 2).text(), "A longer name");
  EXPECT_EQ(menuItem(*state.header, 3).text(), "Mid          ");
}

// Leading and inner blanks stay. A name made of blanks ends with length 0, and an empty one must
// stay at 0 rather than wrap round in its one-byte length.
TEST(MenuItems, TrimTrailingBlanksOnly) {
  const struct {
    std::string in, out;
  } cases[] = {{"  two  ", "  two"}, {"   ", ""}, {"", ""}, {"a b", "a b"}};
  for (const auto& c : cases) {
    BookString<40> s{};
    s.length = static_cast<std::uint8_t>(c.in.size());
    for (std::size_t i = 0; i < c.in.size(); ++i) s.chars[i] = static_cast<std::uint8_t>(c.in[i]);
    trimTrailingBlanks(s);
    EXPECT_EQ(s.text(), c.out) << '"' << c.in << '"';
  }
}

// No key is needed to get past the start, since a book without sections opens no menu. 0xDA is the
// frame's top left corner.
TEST(MenuItems, BookWithoutItemsHasWidthZeroAndOpensOnThePage) {
  startOnly(numberedBook(5));
  EXPECT_EQ(state.menuItemWidth, 0);
  EXPECT_NE(screenChar(1, 1), 0xDA) << "no menu frame";
}

// ---------------------------------------------------------------- the whole screen

// Overlays text on a row of 80 characters at a 1-based column.
void put(std::string& row, int column, const std::string& text) {
  // As many characters are replaced as are put in, so the row stays 80 long provided that the text
  // ends by column 80.
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

TEST(MenuScreen, FrameTitlesItemsAndPrompt) {
  BookSpec book = bookWithItems({"Alpha", "Alpine", "Beta"});
  book.titleLines = {"My Book", "by Someone"};
  menuOnScreen(book, "");
  // Three items of width 6: one column at 41 - 3 = 38, rows 12 to 14.
  std::vector<std::string> rows(26, std::string(80, ' '));
  rows[1] = "\xDA" + std::string(78, '\xC4') + "\xBF";
  rows[25] = "\xC0" + std::string(78, '\xC4') + "\xD9";
  for (int r = 2; r <= 24; ++r) {
    rows[r][0] = '\xB3';
    rows[r][79] = '\xB3';
  }
  // The blanks left over are halved, rounding down: (80 - 7) / 2 = 36 before the title, which
  // starts in column 37; (80 - 10) / 2 = 35 for the next line.
  put(rows[1], 37, "My Book");    // 7 characters centred in 80
  put(rows[2], 36, "by Someone"); // 10 characters
  put(rows[12], 38, "Alpha ");
  put(rows[13], 38, "Alpine");
  put(rows[14], 38, "Beta  ");
  // The prompt is 32 characters long with its closing blank, so from column 18 it puts the echo
  // place, and here the "^C", at column 50.
  put(rows[24], 18, "Use arrow keys or type letters: ^C");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(screenText(r), rows[r]) << "row " << r;

  for (int r = 1; r <= 25; ++r) {
    std::string attrs(80, static_cast<char>(MenuAttr));
    // String offsets are one less than screen columns. On row 12 the highlight covers the full
    // item width of 6, so the blank that fills "Alpha" is highlighted too.
    if (r == 1) attrs.replace(36, 7, 7, '\x1E'); // yellow on blue
    if (r == 2) attrs.replace(35, 10, 10, '\x1E');
    if (r == 12) attrs.replace(37, 6, 6, static_cast<char>(HighlightAttr));
    EXPECT_EQ(screenAttrs(r), attrs) << "row " << r;
  }
  // The cursor is visible while the menu waits for typing; the tests that close the menu expect it
  // hidden again.
  EXPECT_FALSE(cursorHidden());
}

TEST(MenuScreen, FiftyRows) {
  MachineConfig machine;
  machine.rows = 50;
  menuOnScreen(numberedItems(10, 30), "", machine);
  EXPECT_EQ(screenChar(1, 50), 0xC0);
  EXPECT_EQ(screenChar(80, 50), 0xD9);
  EXPECT_EQ(screenChar(1, 49), 0xB3);
  EXPECT_EQ(screenTextAt(18, 49, 34), "Use arrow keys or type letters: ^C");
  // Row 24 is where the prompt stands on a 25-row screen. It must stay blank here, with the prompt
  // on row 49, the last but one.
  EXPECT_EQ(screenTextAt(18, 24, 32), std::string(32, ' '));
  // The items keep their rows; the frame and the prompt follow the screen.
  EXPECT_EQ(screenTextAt(26, 9, 30), itemName(1, 30));
  EXPECT_EQ(screenTextAt(26, 18, 30), itemName(10, 30));
  // A cell below row 25, to show that the background colour fills the whole taller screen.
  EXPECT_EQ(screenAttr(40, 45), MenuAttr);
}

// ---------------------------------------------------------------- layouts

struct ColumnBlock {
  // Items first to last stand one to a row from firstRow downwards, all starting at the same
  // 1-based column.
  unsigned first, last; // items
  int column, firstRow;
};

// shownWidth differs from width when three columns force the names down to 22 characters.
struct LayoutCase {
  unsigned items, width;
  unsigned shownWidth;
  std::vector<ColumnBlock> blocks;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct; without it a parameter would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.items << " items of width " << c.width << " shown " << c.shownWidth;
}

class MenuLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayoutTest, ItemsStandWhereExpected) {
  const LayoutCase& c = GetParam();
  menuOnScreen(numberedItems(c.items, c.width), "");
  EXPECT_EQ(state.menuItemWidth, c.shownWidth);
  for (const ColumnBlock& b : c.blocks) {
    for (unsigned m = b.first; m <= b.last; ++m) {
      const int row = b.firstRow + static_cast<int>(m - b.first);
      const std::string expected = itemName(m, c.width).substr(0, c.shownWidth);
      EXPECT_EQ(screenTextAt(b.column, row, static_cast<int>(c.shownWidth)), expected)
          << "item " << m;
      EXPECT_EQ(screenChar(b.column - 1, row), ' ') << "item " << m << " starts at its column";
      // No key has been pressed, so the first item is the current one and has the highlight.
      const std::uint8_t attr = m == 1 ? HighlightAttr : MenuAttr;
      EXPECT_EQ(screenAttr(b.column, row), attr) << "item " << m;
    }
    EXPECT_EQ(screenTextAt(b.column, b.firstRow - 1, 4), "    ") << "row above the column";
    const int below = b.firstRow + static_cast<int>(b.last - b.first) + 1;
    // Row 24 holds the prompt, which would fail the blank check. With 56 items the first two
    // columns fill rows 5 to 23, so below is 24 and the check is left out.
    if (below < 24) {
      EXPECT_EQ(screenTextAt(b.column, below, 4), "    ") << "row below the column";
    }
  }
}

// Up to 15 items stand in one column, 16 to 30 in two and 31 or more in three, earlier columns
// taking the remainder: 31 gives 11, 10 and 10. A column starts half the width left of its centre:
// 41 for one, 21 and 61 for two, 17, 41 and 65 for three. The first row is 14 less half the
// longest column, 14 - 19 / 2 = 5 for 56 items, but 13 less half in a single column of up to 8
// items, 13 - 8 / 2 = 9. At width 36 the start would be 17 - 18 = -1 before the cut.
INSTANTIATE_TEST_SUITE_P(
    Examples, MenuLayoutTest,
    ::testing::Values(LayoutCase{10, 30, 30, {{1, 10, 26, 9}}}, //
                      LayoutCase{2, 10, 10, {{1, 2, 36, 12}}},  //
                      LayoutCase{8, 20, 20, {{1, 8, 31, 9}}},   //
                      LayoutCase{9, 20, 20, {{1, 9, 31, 10}}},  //
                      LayoutCase{15, 20, 20, {{1, 15, 31, 7}}}, //
                      LayoutCase{16, 20, 20, {{1, 8, 11, 10}, {9, 16, 51, 10}}},
                      LayoutCase{17, 20, 20, {{1, 9, 11, 10}, {10, 17, 51, 10}}},
                      LayoutCase{30, 21, 21, {{1, 15, 11, 7}, {16, 30, 51, 7}}},
                      LayoutCase{31, 30, 22, {{1, 11, 6, 9}, {12, 21, 30, 9}, {22, 31, 54, 9}}},
                      // Items wider than 34 put the first column's centre-based start
                      // left of column 1; the cut to 22 must still happen.
                      LayoutCase{31, 36, 22, {{1, 11, 6, 9}, {12, 21, 30, 9}, {22, 31, 54, 9}}},
                      LayoutCase{56, 40, 22, {{1, 19, 6, 5}, {20, 38, 30, 5}, {39, 56, 54, 5}}},
                      LayoutCase{33, 12, 12, {{1, 11, 11, 9}, {12, 22, 35, 9}, {23, 33, 59, 9}}},
                      LayoutCase{56, 9, 9, {{1, 19, 13, 5}, {20, 38, 37, 5}, {39, 56, 61, 5}}}),
    CaseName());

TEST(MenuLayout, ThreeColumnCutLastsAfterTheMenu) {
  // The cut shortens the names in the header and not just what is drawn, so whatever reads them
  // after the menu closes gets 22 characters.
  menuClosedBy(numberedItems(31, 30), "Esc");
  EXPECT_EQ(state.menuItemWidth, 22);
  for (unsigned k = 1; k <= 31; ++k)
    EXPECT_EQ(menuItem(*state.header, k).text(), itemName(k, 22)) << "item " << k;
}

// ---------------------------------------------------------------- keys

struct MoveCase {
  // choice is the 1-based item current when Enter is pressed after the keys.
  unsigned items;
  std::string keys;
  unsigned choice;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.items << " items " << c.keys;
}

class MenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoves, EnterJumpsToTheChosenSection) {
  const MoveCase& c = GetParam();
  menuClosedBy(numberedItems(c.items, 20), c.keys + " Enter");
  EXPECT_EQ(state.menuChoice, c.choice) << c.keys;
  EXPECT_EQ(state.escaped, 0);
  EXPECT_EQ(state.topLine, 3 * c.choice + 1);
  EXPECT_EQ(state.linesAbove, 3 * c.choice);
  EXPECT_TRUE(cursorHidden());
}

// Up and Down wrap round the whole list; Left and Right keep the row and wrap at the outer
// columns, so with 17 items Left from 7 gives 10 + 6 = 16. A step past the last item stops on it:
// Right from 9 gives 17. With 31 items the second column is one shorter than the first, and Right
// from 11 lands on 11 + 11 = 22, the top of the third column. In a single column Left and Right do
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoves,
    ::testing::Values(MoveCase{5, "", 1}, MoveCase{5, "Up", 5}, MoveCase{5, "End Down", 1},
                      MoveCase{5, "Down Down Up", 2}, MoveCase{5, "End Home", 1},
                      MoveCase{5, "Down Left Right", 2}, MoveCase{5, "Down F1 PgDn", 2},
                      // 17 items: columns 1-9 and 10-17.
                      MoveCase{17, keysRepeated("Down", 8) + "Right", 17},
                      MoveCase{17, keysRepeated("Down", 7) + "Right", 17},
                      MoveCase{17, keysRepeated("Down", 6) + "Left", 16},
                      MoveCase{17, "End Left", 8}, MoveCase{17, "End Right", 8},
                      MoveCase{17, "Right Right", 1},
                      // 31 items: columns 1-11, 12-21 and 22-31.
                      MoveCase{31, keysRepeated("Down", 10) + "Right", 22},
                      MoveCase{31, keysRepeated("Down", 10) + "Left", 31},
                      MoveCase{31, "End Left", 21}, MoveCase{31, "End Right", 10},
                      MoveCase{31, "Right Right", 22}, MoveCase{31, "Right Right Right", 1},
                      MoveCase{31, "Left Left Left", 1},
                      MoveCase{31, keysRepeated("Down", 20) + "Right", 31},
                      // 32 items: columns 1-11, 12-22 and 23-32.
                      MoveCase{32, keysRepeated("Down", 21) + "Right", 32},
                      MoveCase{32, keysRepeated("Down", 21) + "Left", 11}),
    CaseName());

// The typed text and the item chosen after it.
struct TypeCase {
  // items must not be empty, because PrintTo takes the first one. Quoted parts of keys are typed
  // character by character; outside the quotes blanks separate key names.
  std::vector<std::string> items;
  std::string keys;
  unsigned choice;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.items.front() << " and " << c.items.size() - 1 << " more,";
  bool quoted = false; // a blank typed inside a quoted text is named
  for (const char k : c.keys) {
    // The flag flips on the quote before the blank test, so separators between key names print as
    // they are. Without the named blank, the cases typing "art" and "art " would be hard to tell
    // apart.
    quoted ^= k == '"';
    *os << (quoted && k == ' ' ? std::string(" blank ") : std::string(1, k));
  }
}

class MenuTypeAhead : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MenuTypeAhead, ChoosesTheLongestMatch) {
  const TypeCase& c = GetParam();
  menuClosedBy(bookWithItems(c.items), c.keys + " Enter");
  EXPECT_EQ(state.menuChoice, c.choice) << c.keys;
}

const std::vector<std::string> Greek = {"Alpha", "Alpine", "Beta"};
// The names in Twenty first differ at character 21 and those in Nineteen at character 20, one on
// each side of the limit on typed text.
const std::vector<std::string> Twenty = {std::string(20, 'a') + "x", std::string(20, 'a') + "b"};
const std::vector<std::string> Nineteen = {std::string(19, 'a') + "x", std::string(19, 'a') + "b"};

// Case is ignored, and of equally long matches the first item wins. Typing x after b still finds
// Beta by its first letter, while text that matches nothing leaves the current item alone.
// Backspace shortens the typed text without choosing again: after "alpi" and one Backspace, Alpine
// stays current; a second one and h make "alh", whose longest match "al" is found first in Alpha.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuTypeAhead,
    ::testing::Values(TypeCase{Greek, "a", 1}, TypeCase{Greek, "\"al\"", 1},
                      TypeCase{Greek, "\"alp\"", 1}, TypeCase{Greek, "\"alpi\"", 2},
                      TypeCase{Greek, "\"ALPI\"", 2}, TypeCase{Greek, "\"alpi\" Backspace", 2},
                      TypeCase{Greek, "\"alpi\" Backspace Backspace h", 1}, TypeCase{Greek, "b", 3},
                      TypeCase{Greek, "Down x", 2}, TypeCase{Greek, "\"bx\"", 3},
                      TypeCase{Greek, "Backspace", 1}, TypeCase{Greek, "End \"alpine\" Up", 1},
                      TypeCase{Greek, "\"a-lpi\"", 2}, // - is not typed
                      // A typed blank matches the blanks that fill a shorter name.
                      TypeCase{{"Artist", "Arts", "Art"}, "\"art\"", 1},
                      TypeCase{{"Artist", "Arts", "Art"}, "\"art \"", 3},
                      TypeCase{{"Chapter 12", "Chapter 1"}, "\"chapter 1\"", 1},
                      TypeCase{{"Chapter 12", "Chapter 1"}, "\"chapter 1 \"", 2},
                      // After twenty characters further ones are not used.
                      TypeCase{Twenty, "\"" + std::string(20, 'a') + "b\"", 1},
                      TypeCase{Nineteen, "\"" + std::string(19, 'a') + "b\"", 2}),
    CaseName());

TEST(MenuTypeAhead, EchoAndBackspaceOnThePromptRow) {
  menuOnScreen(bookWithItems({"Alpha", "Alpine", "Beta"}),
               "\"alpine\" Backspace Backspace Backspace");
  // "alpine" went to columns 50 to 55; three Backspaces erased 55, 54 and 53 and left
  // the cursor on 53, where the break wrote "^C".
  EXPECT_EQ(screenTextAt(18, 24, 62),
            "Use arrow keys or type letters: alp^C" + std::string(25, ' '));
  // An erased cell keeps the menu's colours, as does the "^C" written over it.
  EXPECT_EQ(screenAttr(53, 24), MenuAttr);
  EXPECT_EQ(screenAttr(38, 13), HighlightAttr) << "Alpine stays current";
}

TEST(MenuTypeAhead, TwentyCharactersAtMostAreEchoed) {
  menuOnScreen(bookWithItems({"Alpha", "Beta"}), "\"" + std::string(20, 'a') + "bb\"");
  // The twenty characters fill columns 50 to 69. The two b's must neither show nor move the
  // cursor, so "^C" follows at 70.
  EXPECT_EQ(screenTextAt(50, 24, 22), std::string(20, 'a') + "^C");
  EXPECT_EQ(screenAttr(39, 12), HighlightAttr) << "Alpha stays current";
}

TEST(MenuTypeAhead, StartsEmptyAtEachOpening) {
  // "al" then Esc; a fresh opening typing "b" selects Beta, not a match of "alb".
  menuClosedBy(bookWithItems({"Alpha", "Alpine", "Beta"}), "\"al\" Esc b Enter");
  // The first opening ended at Esc and left "b Enter" unread; this second one takes those keys.
  showContentsMenu();
  EXPECT_EQ(state.menuChoice, 3);
  EXPECT_EQ(state.topLine, 10);
}

TEST(MenuJump, WholeProgramOpensOnTheMenuAndShowsTheSection) {
  const struct {
    unsigned items, width;
    std::string keys;
    unsigned choice;
    int nameColumn; // of the section sign: the name centred between 23 and 64
  } cases[] = {{3, 6, "Down Enter", 2, 40}, {56, 9, "End Left Enter", 37, 38}};
  for (const auto& c : cases) {
    prepareReader(numberedItems(c.items, c.width), c.keys + " q");
    recordKeyWaits();
    EXPECT_EQ(catchHalt(runProgram), 0);
    // The page is checked in the snapshot taken at the last key wait, because the program has
    // ended by the time runProgram gives its exit code.
    const KeyWaitSnapshot& page = keyWaits().back(); // waiting for q
    const std::string first = "Line " + std::to_string(3 * c.choice + 1) + " ";
    EXPECT_EQ(page.textAt(1, 2, static_cast<int>(first.size())), first) << c.items << " items";
    const std::string name = "\x15-" + itemName(c.choice, c.width);
    EXPECT_EQ(page.textAt(c.nameColumn, 1, static_cast<int>(name.size())), name);
    EXPECT_TRUE(page.cursorHidden);
  }
}

// A click of the mouse on an entry goes to its section, as Enter there would; a click
// beside the entries changes nothing. With 17 items of width 20, items 1 to 9 stand
// at column 11 and items 10 to 17 at column 51, from row 10.
TEST(MenuClick, AClickOnAnEntryGoesToItsSection) {
  // The clicks give column and row and test the edges of the entries: 51 and 70 are the first and
  // last columns of item 12, while 71 and 10 are one column outside. Row 18 holds item 9 on the
  // left but nothing on the right, where item 17 ends the column on row 17. A miss leaves the menu
  // open, so those cases need a further key to close it.
  const struct {
    const char* keys;
    unsigned choice;
    std::uint8_t escaped;
  } cases[] = {
      {"Click:51,12", 12, 0},     {"Click:70,12", 12, 0},           {"Click:11,10", 1, 0},
      {"Click:30,18", 9, 0},      {"Click:71,12 Esc", 1, 27},       {"Click:10,10 Esc", 1, 27},
      {"Click:51,18 Esc", 1, 27}, {"Click:40,24 Down Enter", 2, 0},
  };
  for (const auto& c : cases) {
    menuClosedBy(numberedItems(17, 20), c.keys);
    EXPECT_EQ(state.menuChoice, c.choice) << c.keys;
    EXPECT_EQ(state.escaped, c.escaped) << c.keys;
    // With Esc the first page stays, so the expected top line is 1 whatever the current item is.
    const unsigned top = c.escaped == 0 ? 3 * c.choice + 1 : 1;
    EXPECT_EQ(state.topLine, top) << c.keys;
    EXPECT_TRUE(cursorHidden());
  }
}

// ---------------------------------------------------------------- Esc and reopening

TEST(MenuEsc, KeepsTheViewAndTheNextOpeningStartsOnTheItem) {
  menuClosedBy(numberedItems(5, 12), "Down Down Esc");
  EXPECT_EQ(state.escaped, 27);
  EXPECT_EQ(state.choiceKey, 27);
  EXPECT_EQ(state.menuChoice, 3);
  EXPECT_EQ(state.topLine, 1) << "Esc at start-up leaves the first page";
  EXPECT_EQ(state.linesAbove, 0);
  EXPECT_TRUE(cursorHidden());

  // The second opening highlights item 3; items 1 to 5 stand on rows 11 to 15.
  EXPECT_EQ(catchHalt(showContentsMenu), 255);
  // Width 12 puts the items at column 41 - 6 = 35.
  EXPECT_EQ(screenAttr(35, 13), HighlightAttr);
  EXPECT_EQ(screenAttr(35, 11), MenuAttr);
}

TEST(MenuEsc, AfterAJumpEscKeepsThatPlace) {
  menuClosedBy(numberedItems(5, 12), "Down Enter Down Down Esc");
  EXPECT_EQ(state.topLine, 7);
  showContentsMenu();
  EXPECT_EQ(state.topLine, 7);
  EXPECT_EQ(state.linesAbove, 6);
  EXPECT_EQ(state.menuChoice, 4);
}

TEST(MenuEsc, MKeyReopensOnTheItemCurrentAtEsc) {
  const ReaderRun run = runReader(numberedItems(5, 12), "Down Down Esc m Enter q");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(state.menuChoice, 3);
  EXPECT_EQ(state.topLine, 10);
}

// ---------------------------------------------------------------- colours

struct ColourCase {
  Adapter adapter;
  std::uint8_t menuScheme;
  std::uint8_t attr, highlight;
  // The scheme number left in the header once the menu has been shown.
  std::uint8_t schemeAfter;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  // The adapter's numeric value is the index, so the names must follow the order of the Adapter
  // enumeration.
  static const char* const Names[] = {"vga", "ega", "cga", "mono"};
  *os << Names[static_cast<int>(c.adapter)] << " menu scheme " << int(c.menuScheme);
}

class MenuColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MenuColour, ByDisplayAndMenuScheme) {
  const ColourCase& c = GetParam();
  BookSpec book = numberedItems(3, 8);
  book.menuScheme = c.menuScheme;
  MachineConfig machine;
  machine.adapter = c.adapter;
  menuOnScreen(book, "", machine);
  EXPECT_EQ(screenAttr(40, 5), c.attr) << "inside";
  EXPECT_EQ(screenAttr(1, 1), c.attr) << "frame";
  EXPECT_EQ(screenAttr(18, 24), c.attr) << "prompt";
  // Width 8 puts the items at column 41 - 4 = 37, on rows 12 to 14, so item 2 is on row 13.
  EXPECT_EQ(screenAttr(37, 13), c.attr) << "item 2";
  EXPECT_EQ(screenAttr(37, 12), c.highlight) << "item 1";
  EXPECT_EQ(state.header->menuScheme, c.schemeAfter);
}

// On a colour display scheme 7 is shown as 1 and the header is changed to 1; scheme 0 looks the
// same but stays 0. The monochrome cases give one pair of colours for both schemes tried and leave
// a 7 in the header as it is.
INSTANTIATE_TEST_SUITE_P(Table, MenuColour,
                         ::testing::Values(ColourCase{Adapter::Vga, 1, 0x1F, 0x30, 1},
                                           ColourCase{Adapter::Vga, 2, 0x07, 0x30, 2},
                                           ColourCase{Adapter::Vga, 3, 0x4F, 0x70, 3},
                                           ColourCase{Adapter::Vga, 0, 0x1F, 0x30, 0},
                                           ColourCase{Adapter::Vga, 7, 0x1F, 0x30, 1},
                                           ColourCase{Adapter::Cga, 3, 0x4F, 0x70, 3},
                                           ColourCase{Adapter::Mono, 2, 0x0F, 0x70, 2},
                                           ColourCase{Adapter::Mono, 7, 0x0F, 0x70, 7}),
                         CaseName());

TEST(MenuScreen, TitleLinesBeyondThreeAreNotRead) {
  BookSpec book = numberedItems(3, 8);
  book.titleLines = {"One", "Two", "Three"};
  prepareReader(book, "");
  // The count is changed between preparing the book and starting the program, so the header claims
  // nine lines while it has three. Row 4 must then stay blank between its frame characters.
  bookHeader().titleLineCount = 9; // more than the header holds
  EXPECT_EQ(catchHalt(startProgram), 255);
  EXPECT_EQ(screenTextAt(38, 3, 5), "Three");
  EXPECT_EQ(screenChar(2, 4), ' ');
  EXPECT_EQ(screenTextAt(1, 4, 80), "\xB3" + std::string(78, ' ') + "\xB3");
}

// ---------------------------------------------------------------- section name

TEST(MenuStatusLine, SectionNameFollowsTheTopLine) {
  // Sections start at lines 4, 7 and 10; lines 1 to 3 are a lead-in.
  menuClosedBy(bookWithItems({"First", "Second", "Third"}), "Esc");
  // "\x15-" and the 6-character name centred between 23 and 64: column 40.
  EXPECT_EQ(screenTextAt(40, 1, 8), "\x15-First ") << "the lead-in counts as section 1";
  prepareReader(bookWithItems({"First", "Second", "Third"}), "Down Enter");
  // Enter closes the menu, so startProgram returns and needs no catchHalt.
  startProgram();
  EXPECT_EQ(screenTextAt(40, 1, 8), "\x15-Second");
}

TEST(MenuStatusLine, ShowsTheNameCutForThreeColumns) {
  menuClosedBy(numberedItems(31, 30), "Down Enter");
  // The section sign, a hyphen and the 22-character name, centred between 23 and 64.
  EXPECT_EQ(screenTextAt(32, 1, 24), "\x15-" + itemName(2, 22));
  EXPECT_EQ(screenTextAt(56, 1, 9), std::string(9, ' '));
}

// ---------------------------------------------------------------- Info box

// Fills the screen with a pattern of characters and attributes.
void patternScreen() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ShortString s;
      // The characters run from '!' to 'z' and never include a blank, so a blank on the screen
      // afterwards must have come from the box.
      s.chars[0] = static_cast<std::uint8_t>('!' + (row * 7 + column) % 90);
      s.length = 1;
      fastWrite(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                static_cast<std::uint8_t>((row * 16 + column) & 0xFF), s);
    }
}

std::vector<std::uint8_t> screenCells() {
  std::vector<std::uint8_t> cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      cells.push_back(screenChar(column, row));
      cells.push_back(screenAttr(column, row));
    }
  return cells;
}

BookSpec infoBook(unsigned lines) {
  // numberedBook has no sections, so no menu opens at the start to take the keys meant for the
  // box.
  BookSpec book = numberedBook(5);
  for (unsigned i = 1; i <= lines; ++i) book.infoLines.push_back("Info line " + std::to_string(i));
  return book;
}

TEST(InfoBox, ShowsTheLinesCentredInAFrame) {
  BookSpec book = infoBook(2);
  book.infoLines[1] = std::string(58, 'w');
  startOnly(book);
  patternScreen();
  gotoXY(1, 23); // where the break writes "^C", outside the box
  EXPECT_EQ(catchHalt(showInfoBox), 255);
  // The box blanks columns 8 to 72 of rows 6 to 20; the frame stands on 9 and 71.
  std::vector<std::string> rows(21, std::string(65, ' '));
  // These strings begin at column 8, so column c is at offset c - 8: the frame's columns 9 and 71
  // are offsets 1 and 63, and the 61 columns inside start at offset 2.
  rows[6] = " \xDA" + std::string(61, '\xC4') + "\xBF ";
  rows[20] = " \xC0" + std::string(61, '\xC4') + "\xD9 ";
  for (int r = 7; r <= 19; ++r) {
    rows[r][1] = '\xB3';
    rows[r][63] = '\xB3';
  }
  rows[8].replace(2 + 25, 11, "Info line 1");       // 11 characters centred in 61: column 35
  rows[9].replace(2 + 1, 58, std::string(58, 'w')); // 58 characters: column 11
  for (int r = 6; r <= 20; ++r) {
    EXPECT_EQ(screenTextAt(8, r, 65), rows[r]) << "row " << r;
    for (int column = 8; column <= 72; ++column)
      ASSERT_EQ(screenAttr(column, r), 0x1F) << column << "," << r;
  }
  EXPECT_NE(screenChar(7, 10), ' ') << "outside the box the pattern stays";
}

TEST(InfoBox, RestoresTheScreenCursorAndHeap) {
  for (const Adapter adapter : {Adapter::Vga, Adapter::Mono}) {
    RunOptions options;
    options.machine.adapter = adapter;
    startOnly(infoBook(10), "x", options);
    patternScreen();
    gotoXY(33, 12);
    const std::vector<std::uint8_t> before = screenCells();
    // A colour unlike the page's, to show that the box leaves consoleAttr at the normal colour and
    // does not put the caller's value back.
    consoleAttr = 0x4E;
    showInfoBox();
    EXPECT_EQ(screenCells(), before);
    EXPECT_EQ(cursorColumn(), 33);
    EXPECT_EQ(cursorRow(), 12);
    EXPECT_TRUE(cursorHidden());
    // Nothing may stay allocated and no popup may stay counted once the box has closed, or
    // repeated openings would add up.
    EXPECT_EQ(heapBytesInUse(), 0u);
    EXPECT_EQ(popupDepth, 0);
    EXPECT_EQ(consoleAttr, state.normalAttr);
  }
}

TEST(InfoBox, IKeyOverThePagePutsThePageBack) {
  BookSpec book = bookWithItems({"First", "Second", "Third"});
  book.infoLines = {"About this book"};
  prepareReader(book, "Down Enter i x q");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  // Waits: menu (Down), menu (Enter), page (i), Info box (x), page (q).
  const std::vector<KeyWaitSnapshot>& waits = keyWaits();
  ASSERT_EQ(waits.size(), 5u);
  const KeyWaitSnapshot& box = waits[3];
  EXPECT_EQ(box.textAt(33, 8, 15), "About this book"); // 15 characters centred in 61
  EXPECT_EQ(box.attrAt(33, 8), 0x1F);
  EXPECT_EQ(box.textAt(9, 6, 1), "\xDA");
  // The wait for q must show the same characters and attributes as the wait for i, before the box
  // opened. The x was used up by the box.
  EXPECT_EQ(waits[4].cells, waits[2].cells);
  EXPECT_EQ(waits[4].cursorColumn, waits[2].cursorColumn);
  EXPECT_EQ(waits[4].cursorRow, waits[2].cursorRow);
  EXPECT_TRUE(waits[4].cursorHidden);
  EXPECT_EQ(heapBytesInUse(), 0u);
}

TEST(InfoBox, MonochromeColoursAndAnExtendedKeyCloses) {
  RunOptions options;
  options.machine.adapter = Adapter::Mono;
  startOnly(infoBook(10), "F5", options);
  // -1 means that showInfoBox returned; 255 would mean that it still wanted a key after F5.
  EXPECT_EQ(catchHalt(showInfoBox), -1) << "one extended key closes it";
  startOnly(infoBook(10), "", options);
  // The cursor is moved away from the box first, so that the "^C" of the break does not overwrite
  // a cell under test.
  gotoXY(1, 2);
  EXPECT_EQ(catchHalt(showInfoBox), 255);
  EXPECT_EQ(screenAttr(40, 10), 0x07);
  EXPECT_EQ(screenTextAt(34, 17, 12), "Info line 10") << "ten lines: rows 8 to 17";
}

TEST(InfoBox, EmptyFrameAndAtMostTenLines) {
  startOnly(infoBook(0));
  gotoXY(1, 2);
  EXPECT_EQ(catchHalt(showInfoBox), 255);
  EXPECT_EQ(screenTextAt(10, 8, 61), std::string(61, ' '));

  startOnly(infoBook(10));
  state.header->infoLineCount = 200; // more than the header holds
  gotoXY(1, 2);
  EXPECT_EQ(catchHalt(showInfoBox), 255);
  EXPECT_EQ(screenTextAt(34, 17, 12), "Info line 10");
  EXPECT_EQ(screenTextAt(10, 18, 61), std::string(61, ' '));
  EXPECT_EQ(screenTextAt(10, 19, 61), std::string(61, ' '));
}

} // namespace
