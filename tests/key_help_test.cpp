// The keys at a glance: F1 on the page opens a framed pop-up in the Info box's colours,
// centred on the screen, with the page's keys; Esc, Enter or F1 closes it and the
// screen under it comes back exactly. Everywhere else F1 does what it did before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "toolkit/windows.h"

namespace {

// The box covers columns 6 to 75; its frame stands on 7 and 74, the lines start at 9.
std::string frameRow(char left, char right) {
  return " " + std::string(1, left) + std::string(66, '\xC4') + std::string(1, right) + " ";
}

std::string insideRow(const std::string& text, std::size_t at) {
  std::string row = " \xB3" + std::string(66, ' ') + "\xB3 ";
  row.replace(at, text.size(), text);
  return row;
}

// The whole box, row by row from its top, for these key lines.
std::vector<std::string> expectedBox(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  std::string top = frameRow('\xDA', '\xBF');
  top.replace(26, 18, " Keys at a glance "); // 18 characters centred in 70: column 32
  rows.push_back(top);
  for (const std::string& line : lines) rows.push_back(insideRow(line, 3));
  rows.push_back(insideRow("", 0));
  rows.push_back(insideRow("Esc, Enter or F1 closes this box", 19)); // 32 in 70: column 25
  rows.push_back(frameRow('\xC0', '\xD9'));
  return rows;
}

// Every key of the page, for a book with a menu, export and printing on a colour display.
const std::vector<std::string> AllLines = {
    "Down, Space      one line down          (also Alt-F9)",
    "Up               one line up            (also Alt-F1)",
    "PgDn             one page down          (also Alt-F10)",
    "PgUp             one page up            (also Alt-F2)",
    "Home, Ctrl-PgUp  start of the book      (also Ctrl-F10)",
    "End, Ctrl-PgDn   end of the book        (also Alt-F8, Shift-F3)",
    "Right, Left      view sideways by one   (also Alt-F6, Alt-F4)",
    "Tab, Shift-Tab   view sideways by eight",
    "M                contents menu",
    "I                Info box",
    "B                bookmarks: go to one, add the top line",
    "Backspace        back to the place before the last jump",
    "F                find a text",
    "R                find the next place",
    "T                save text to a file",
    "P                print",
    "Alt-C            next colour scheme",
    "Esc              quit, after a question",
    "Q                quit at once",
};

// The lines without those of these keys.
std::vector<std::string> without(std::vector<std::string> lines,
                                 const std::vector<std::string>& keys) {
  for (const std::string& key : keys)
    std::erase_if(lines, [&key](const std::string& l) { return l.rfind(key + "  ", 0) == 0; });
  return lines;
}

bool sameOutside(const KeyWaitSnapshot& a, const KeyWaitSnapshot& b, int rows, int top,
                 int bottom) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= 80; ++column) {
      if (row >= top && row <= bottom && column >= 6 && column <= 75) continue;
      if (a.textAt(column, row, 1) != b.textAt(column, row, 1) ||
          a.attrAt(column, row) != b.attrAt(column, row))
        return false;
    }
  return true;
}

struct ScreenCase {
  int rows;
  int top; // first row of the box: centred, 22 rows for 18 key lines
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.rows << " rows";
}

class KeyHelpScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(KeyHelpScreens, DrawnCentredAndTheScreenRestoredByEachClosingKey) {
  const ScreenCase c = GetParam();
  MachineConfig machine;
  machine.rows = c.rows;
  // No sections, so no contents menu: the M line is left out.
  const std::vector<std::string> lines = without(AllLines, {"M"});
  prepareReader(numberedBook(100), "Down F1 x PgDn Alt-C Esc F1 Enter F1 F1 q", machine);
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  // Waits: page (Down), page (F1), box (x, PgDn, Alt-C, Esc), page (F1), box (Enter),
  // page (F1), box (F1), page (q).
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 11u);
  const KeyWaitSnapshot& page = w[1];
  const KeyWaitSnapshot& box = w[2];

  const std::vector<std::string> rows = expectedBox(lines);
  const int bottom = c.top + static_cast<int>(rows.size()) - 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = c.top + static_cast<int>(i);
    EXPECT_EQ(box.textAt(6, row, 70), rows[i]) << "row " << row;
    for (int column = 6; column <= 75; ++column)
      ASSERT_EQ(box.attrAt(column, row), 0x1F) << column << "," << row;
  }
  EXPECT_TRUE(sameOutside(box, page, c.rows, c.top, bottom)) << "only the box is drawn";
  EXPECT_TRUE(box.cursorHidden);
  for (int i : {3, 4, 5}) EXPECT_EQ(w[i].cells, box.cells) << "other keys are ignored";

  for (int i : {6, 8, 10}) {
    EXPECT_EQ(w[i].cells, page.cells) << "after closing key " << i;
    EXPECT_EQ(w[i].cursorColumn, page.cursorColumn);
    EXPECT_EQ(w[i].cursorRow, page.cursorRow);
    EXPECT_TRUE(w[i].cursorHidden);
  }
  EXPECT_EQ(w[7].cells, box.cells);
  EXPECT_EQ(w[9].cells, box.cells);
  EXPECT_EQ(state.topLine, 2);
  EXPECT_EQ(state.header->colourScheme, 0) << "Alt-C did not reach the page";
  EXPECT_EQ(heapBytesInUse(), 0u);
  EXPECT_EQ(popupDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyHelpScreens,
                         ::testing::Values(ScreenCase{25, 2}, ScreenCase{50, 15}), CaseName());

TEST(KeyHelp, ShowsOnlyTheCommandsTheBookOffers) {
  struct Case {
    const char* name;
    std::uint8_t outputOptions;
    bool sections;
    Adapter adapter;
    std::vector<std::string> leftOut;
  };
  const Case cases[] = {
      {"menu, both outputs, colour", 3, true, Adapter::Vga, {}},
      {"export only", 2, true, Adapter::Ega, {"P"}},
      {"printing only, no menu", 1, false, Adapter::Cga, {"M", "T"}},
      {"neither output, monochrome", 0, true, Adapter::Mono, {"T", "P", "Alt-C"}},
  };
  for (const Case& c : cases) {
    BookSpec book = numberedBook(60);
    book.outputOptions = c.outputOptions;
    if (c.sections) book.sections = {{"One", 1}, {"Two", 30}};
    MachineConfig machine;
    machine.adapter = c.adapter;
    prepareReader(book, c.sections ? "Esc F1 Esc q" : "F1 Esc q", machine);
    recordKeyWaits();
    EXPECT_EQ(catchHalt(runProgram), 0) << c.name;
    const std::vector<KeyWaitSnapshot>& w = keyWaits();
    ASSERT_GE(w.size(), 2u) << c.name;
    const KeyWaitSnapshot& box = w[w.size() - 2];
    const std::vector<std::string> rows = expectedBox(without(AllLines, c.leftOut));
    const int top = (25 - static_cast<int>(rows.size())) / 2 + 1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(box.textAt(6, top + static_cast<int>(i), 70), rows[i])
          << c.name << ", row " << top + static_cast<int>(i);
    const std::uint8_t attr = c.adapter == Adapter::Mono ? 0x07 : 0x1F;
    EXPECT_EQ(box.attrAt(40, top + 1), attr) << c.name;
  }
}

TEST(KeyHelp, F1ElsewhereDoesWhatItDidBefore) {
  BookSpec book = numberedBook(60);
  book.sections = {{"One", 1}, {"Two", 30}};
  book.infoLines = {"About"};
  // The menu ignores F1; the Info box closes on it as on any key; the Quit question
  // and the find prompt ignore it.
  prepareReader(book, "F1 Esc i F1 Esc F1 n f F1 Esc q", {});
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  // Waits: menu (F1, Esc), page (i), Info box (F1), page (Esc), question (F1, n),
  // page (f), prompt (F1, Esc), page (q).
  ASSERT_EQ(w.size(), 11u);
  EXPECT_EQ(w[1].cells, w[0].cells) << "the menu stays";
  EXPECT_EQ(w[4].cells, w[2].cells) << "F1 closed the Info box and opened nothing";
  EXPECT_EQ(w[6].cells, w[5].cells) << "the Quit question stays";
  EXPECT_EQ(w[9].cells, w[8].cells) << "the prompt stays";
  EXPECT_EQ(w[10].cells, w[2].cells);
}

} // namespace
