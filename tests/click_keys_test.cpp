// What a click of the mouse presses: the key of the word or answer letter under it on
// the status rows, read from the screen's text; and clicks in the whole reader (the
// contents menu's entries, the key help, a question's letters).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/click_keys.h"
#include "platform/pc_keys.h"
#include "reader/reader_state.h"
#include "tests/support/reader_harness.h"

namespace {

constexpr int Rows = 25;

// A screen of blanks with these texts on rows 1 and 25 (CP437 bytes).
struct Screen {
  std::uint8_t memory[Rows * 160] = {};
  Screen(const std::string& top, const std::string& bottom) {
    for (int i = 0; i < Rows * 80; ++i) memory[i * 2] = ' ';
    put(1, top);
    put(Rows, bottom);
  }
  void put(int row, const std::string& text) {
    for (std::size_t c = 0; c < text.size() && c < 80; ++c)
      memory[(row - 1) * 160 + c * 2] = static_cast<std::uint8_t>(text[c]);
  }
};

std::string nameOf(std::optional<PcKey> key) {
  return key ? nameOfKey(*key) : "none";
}

// The bottom row of the page (a book with both output commands), written out from the
// key help: " L:", the position field (10 places from column 4), the arrows (CP437 18h
// and 19h), the moving keys and the command words, 80 columns in all; the top row ends
// in the Info and Menu words.
const std::string PageBottom = std::string(" L:") + "   23  38%" + " \x18/\x19, " +
                               "PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + "<P>rint, <T>o file," +
                               " <Q>uit ";
const std::string PageTop =
    "Clicks, Y and <B> in a title" + std::string(36, ' ') + " <I>nfo, <M>enu ";

struct ClickCase {
  std::string row;  // the row's text
  std::string word; // what is clicked: the first place that holds it, ...
  int offset;       // ... this many characters in
  const char* key;  // what it presses ("none": nothing, the click stays a click)
};

void expectClicks(const std::vector<ClickCase>& cases, int row) {
  for (const ClickCase& c : cases) {
    const std::size_t at = c.row.find(c.word);
    ASSERT_NE(at, std::string::npos) << c.word;
    const Screen screen(row == 1 ? c.row : "", row == Rows ? c.row : "");
    const ScreenPoint place{static_cast<std::uint8_t>(at + 1 + static_cast<std::size_t>(c.offset)),
                            static_cast<std::uint8_t>(row)};
    EXPECT_EQ(nameOf(keyOfClick(screen.memory, Rows, place)), c.key)
        << "\"" << c.word << "\" + " << c.offset << " in \"" << c.row << "\"";
  }
}

TEST(ClickKeys, AWordOfTheKeyHelpPressesItsKey) {
  ASSERT_EQ(PageBottom.size(), 80u);
  ASSERT_EQ(PageTop.size(), 80u);
  expectClicks({{PageBottom, "\x18", 0, "Up"},       {PageBottom, "\x19", 0, "Down"},
                {PageBottom, "/\x19", 0, "none"},    {PageBottom, "PgUp", 0, "PgUp"},
                {PageBottom, "PgUp", 3, "PgUp"},     {PageBottom, "Dn", 1, "PgDn"},
                {PageBottom, "Hm", 0, "Home"},       {PageBottom, "End", 2, "End"},
                {PageBottom, "<F>ind", 0, "F"},      {PageBottom, "<F>ind", 1, "F"},
                {PageBottom, "<F>ind", 5, "F"},      {PageBottom, "<R>epeat", 7, "R"},
                {PageBottom, "<P>rint", 3, "P"},     {PageBottom, "<T>o", 1, "T"},
                {PageBottom, "file", 2, "T"},        {PageBottom, "<Q>uit", 5, "Q"},
                {PageBottom, " <Q>uit ", 7, "none"}, {PageBottom, "L:", 0, "none"},
                {PageBottom, "23", 1, "none"},       {PageBottom, "38%", 0, "none"},
                {PageBottom, ", <F>", 1, "none"}},
               Rows);
  expectClicks({{PageTop, "<I>nfo", 4, "I"},
                {PageTop, "<M>enu", 0, "M"},
                {PageTop, "Y and", 0, "none"},
                {PageTop, "title", 1, "none"},
                {PageTop, "Clicks", 0, "none"}},
               1);
  // Rows between the status lines are the page's, the menu's or a box's: nothing.
  const Screen screen(PageTop, PageBottom);
  EXPECT_EQ(nameOf(keyOfClick(screen.memory, Rows, {40, 12})), "none");
}

// The questions on the bottom row: each answer letter, in brackets or standing alone,
// and the words of its label press that letter; Esc in "(or Esc)" and "Press Esc."
// presses Esc.
TEST(ClickKeys, ALetterOfAQuestionPressesIt) {
  const std::string quit = "  Quit? (Y/N) Y  ";
  const std::string range = " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";
  const std::string printer =
      " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
  expectClicks({{quit, "Y/", 0, "Y"},
                {quit, "N)", 0, "N"},
                {quit, ") Y", 2, "Y"},
                {quit, "Quit", 1, "none"},
                {quit, "/N", 0, "none"},
                {range, "<W>", 1, "W"},
                {range, "manuscript", 4, "W"},
                {range, "<S>", 0, "S"},
                {range, "ection only", 8, "S"},
                {range, " or s", 1, "none"},
                {range, "s<C>reen", 0, "C"},
                {range, "reen only", 6, "C"},
                {range, "Esc", 0, "Esc"},
                {range, "(or Esc)", 1, "none"},
                {range, ") S", 2, "S"},
                {printer, "Packard", 0, "H"},
                {printer, "compatible or", 11, "none"},
                {printer, "matrix", 0, "E"},
                {printer, "? E", 2, "E"},
                {" <G>lobal or <L>ocal search? G ", "search", 0, "L"},
                {"  File write error.  Press Esc.  ", "Esc", 1, "Esc"},
                {"  File write error.  Press Esc.  ", "error", 1, "none"},
                {" Text to find: abc  ", "abc", 0, "none"}},
               Rows);
}

// In the whole reader: the key help's PgDn moves a page, the Y of the Quit question
// ends the book, and a click on the page's text does nothing.
TEST(ClickKeys, ClicksOnThePageAndAtAQuestion) {
  BookSpec book = numberedBook(60);
  book.title = "Clicks";
  // The bottom row without output commands has the same columns up to <R>epeat: Dn
  // at 25 and 26, Y of "  Quit? (Y/N) Y  " at 10.
  const ReaderRun run = runReader(book, "Click:26,25 Click:5,10 Esc Click:10,25");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(state.topLine, 23) << "one page on, nothing more";
}

} // namespace
