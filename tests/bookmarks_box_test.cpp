// The bookmarks pop-up (B): framed in the Info box's colours, centred, one bookmark a
// row in book order with the chosen one highlighted; Enter goes there (a jump that
// Backspace comes back from), A and Ins add the top line, D and Del remove, Esc closes,
// and the screen under it comes back exactly. Expected boxes are written out row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_identity.h"
#include "platform/runtime.h"
#include "platform/state_store.h"
#include "reader/book_memory.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "tests/support/tool_run.h"
#include "toolkit/windows.h"

namespace {

// The box covers columns 6 to 75; its frame stands on 7 and 74, the rows start at 9.
std::string frameRow(char left, char right) {
  return " " + std::string(1, left) + std::string(66, '\xC4') + std::string(1, right) + " ";
}

std::string insideRow(const std::string& text, std::size_t at) {
  std::string row = " \xB3" + std::string(66, ' ') + "\xB3 ";
  row.replace(at, text.size(), text);
  return row;
}

const std::string Help = "Enter goes there  A adds the top line  D removes  Esc closes";

// The whole box from its top row: the title centred in the frame (11 characters in 70:
// column 35), the list rows from column 9, a blank row, the help row centred.
std::vector<std::string> expectedBox(const std::vector<std::string>& list,
                                     const std::string& help = Help) {
  std::vector<std::string> rows;
  std::string top = frameRow('\xDA', '\xBF');
  top.replace(29, 11, " Bookmarks ");
  rows.push_back(top);
  for (const std::string& r : list) rows.push_back(insideRow(r, 3));
  rows.push_back(insideRow("", 0));
  rows.push_back(insideRow(help, 2 + (66 - help.size()) / 2));
  rows.push_back(frameRow('\xC0', '\xD9'));
  return rows;
}

// Checks the box at the snapshot: every row, the frame colours, the chosen row
// highlighted from column 8 to 73.
void expectBox(const KeyWaitSnapshot& w, int top, const std::vector<std::string>& rows,
               int chosenRow, std::uint8_t highlight = 0x30) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = top + static_cast<int>(i);
    EXPECT_EQ(w.textAt(6, row, 70), rows[i]) << "row " << row;
    for (int column = 6; column <= 75; ++column) {
      const bool lit = row == chosenRow && column >= 8 && column <= 73;
      ASSERT_EQ(w.attrAt(column, row), lit ? highlight : 0x1F) << column << "," << row;
    }
  }
}

std::filesystem::path stateFile(const std::filesystem::path& folder, const BookSpec& book) {
  BookBlocks blocks;
  std::string error;
  EXPECT_TRUE(buildBlocks(book, blocks, error)) << error;
  return folder /
         (recordName(bookIdentity(*reinterpret_cast<const BookHeader*>(blocks.header.data()),
                                  *reinterpret_cast<const TextBlock*>(blocks.text.data()))) +
          ".state");
}

std::string head(const std::filesystem::path& file) {
  return "octavo-state 1\nbook " + file.stem().string() + "\n";
}

void runWithKeys(const BookSpec& book, const std::string& keys, const std::filesystem::path& folder,
                 int rows = 25) {
  MachineConfig machine;
  machine.rows = rows;
  prepareReader(book, keys, machine);
  stateStoreUseFolder(folder, "~/state");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  EXPECT_EQ(heapBytesInUse(), 0u);
  EXPECT_EQ(popupDepth, 0);
}

TEST(BookmarksBox, ListsTheBookmarksInBookOrderAndPutsTheScreenBack) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  // Bookmarks added at 23, at the first line and at the end's top line (78); then Up,
  // Esc. The screen is taken as each key is waited for: w[i] is what key i meets.
  runWithKeys(book, "PgDn b a Esc Home B Ins Esc End b A Up Esc q", folder.path);
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 14u);
  // Seven rows from row 10: three bookmarks, the last one added chosen, then Up.
  const std::vector<std::string> rows =
      expectedBox({"    1  Line 1", "   23  Line 23", "   78  Line 78"});
  expectBox(w[11], 10, rows, 13);
  expectBox(w[12], 10, rows, 12);
  // One bookmark: five rows from row 11.
  expectBox(w[3], 11, expectedBox({"   23  Line 23"}), 12);
  EXPECT_EQ(w[13].cells, w[9].cells) << "the page comes back exactly";
  EXPECT_TRUE(w[11].cursorHidden);
  EXPECT_EQ(readTextFile(stateFile(folder.path, book)),
            head(stateFile(folder.path, book)) +
                "left 78 0\nmark 1 Line 1\nmark 23 Line 23\nmark 78 Line 78\n");
}

TEST(BookmarksBox, EnterGoesThereAndBackspaceComesBack) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  const auto file = stateFile(folder.path, book);
  // Bookmarks on the first and the last line of the book.
  writeTextFile(file, head(file) + "mark 1\nmark 100 words the book has not\n");
  runWithKeys(book, "PgDn b End Enter Backspace b Home Enter Backspace q", folder.path);
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 10u);
  expectBox(w[2], 10, expectedBox({"    1  Line 1", "  100  Line 100"}), 11);
  expectBox(w[3], 10, expectedBox({"    1  Line 1", "  100  Line 100"}), 12);
  // The last line at the top of the page, blank rows below it.
  EXPECT_EQ(w[4].textAt(1, 2, 8), "Line 100");
  EXPECT_EQ(w[4].textAt(1, 3, 80), std::string(80, ' '));
  EXPECT_EQ(w[5].textAt(1, 2, 7), "Line 23");
  EXPECT_EQ(w[8].textAt(1, 2, 7), "Line 1 ");
  EXPECT_EQ(w[9].textAt(1, 2, 7), "Line 23");
}

TEST(BookmarksBox, AnEmptyListSaysHowToAddAndAOneLineBookTakesItsLine) {
  ScratchFolder folder;
  BookSpec book;
  book.title = "One line";
  book.lines = {"The only line"};
  // Empty: D and Enter change nothing; A adds line 1, Enter stays, D removes it.
  runWithKeys(book, "b d Del Enter B a Enter b D Esc q", folder.path);
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 11u);
  const std::vector<std::string> empty =
      expectedBox({"No bookmarks yet: A adds the line at the top of the page."});
  expectBox(w[1], 11, empty, 0);
  EXPECT_EQ(w[2].cells, w[1].cells);
  EXPECT_EQ(w[3].cells, w[1].cells);
  EXPECT_EQ(w[4].cells, w[0].cells) << "Enter on an empty list closes it";
  expectBox(w[6], 11, expectedBox({"    1  The only line"}), 12);
  EXPECT_EQ(w[7].cells, w[0].cells) << "Enter on the line shown stays";
  expectBox(w[9], 11, empty, 0);
  EXPECT_EQ(w[10].cells, w[0].cells);
  EXPECT_EQ(memory.current.markCount, 0);
}

TEST(BookmarksBox, KeepsTheInfoBoxColoursAfterAltCAndShowsTheSection) {
  ScratchFolder folder;
  BookSpec book = numberedBook(100);
  book.sections = {{"Opening", 1}, {"The long middle section", 40}};
  book.lines[44] = ""; // an empty line: no first words
  runWithKeys(book, "Enter Alt-C PgDn PgDn b a Esc q", folder.path);
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 8u);
  // The section column as wide as the menu's items (23), cut to 20; the file has the
  // whole name.
  expectBox(w[6], 11, expectedBox({"   45  The long middle sect"}), 12);
  EXPECT_EQ(w[7].cells, w[4].cells);
  EXPECT_EQ(state.header->colourScheme, 1) << "the page is in the next scheme";
  EXPECT_EQ(readTextFile(stateFile(folder.path, book)),
            head(stateFile(folder.path, book)) + "left 45 0\nmark 45 The long middle section\n");
}

TEST(BookmarksBox, TwentyOnAFiftyRowScreenAndNineteenRowsOfThemOnTwentyFive) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  const auto file = stateFile(folder.path, book);
  std::string marks;
  std::vector<std::string> list;
  for (int line = 5; line <= 100; line += 5) {
    marks += "mark " + std::to_string(line) + "\n";
    std::string n = std::to_string(line);
    list.push_back(std::string(5 - n.size(), ' ') + n + "  Line " + n);
  }
  writeTextFile(file, head(file) + marks);
  // Fifty rows: the box of 24 rows from row 14; the full list refuses the 21st.
  runWithKeys(book, "Down b a Esc q", folder.path, 50);
  ASSERT_EQ(keyWaits().size(), 5u);
  expectBox(keyWaits()[2], 14, expectedBox(list), 15);
  expectBox(keyWaits()[3], 14,
            expectedBox(list, "20 bookmarks are the most a book keeps: D removes one"), 15);
  // Twenty-five rows: nineteen rows from row 2, scrolled by End to the last.
  runWithKeys(book, "b End PgUp Esc q", folder.path);
  ASSERT_EQ(keyWaits().size(), 5u);
  expectBox(keyWaits()[2], 2, expectedBox(std::vector<std::string>(list.begin() + 1, list.end())),
            21);
  expectBox(keyWaits()[3], 2, expectedBox(std::vector<std::string>(list.begin(), list.end() - 1)),
            3);
}

TEST(BookmarksBox, ABookmarkThatCannotBeKeptSaysSoOnceAndReadingGoesOn) {
  ScratchFolder folder;
  writeTextFile(folder.path / "file", "not a folder");
  const BookSpec book = numberedBook(100);
  runWithKeys(book, "b a Esc Esc PgDn b a Esc q", folder.path / "file" / "octavo");
  const std::vector<KeyWaitSnapshot>& w = keyWaits();
  ASSERT_EQ(w.size(), 9u);
  // The message on the bottom row in the prompt colours, below the box.
  const std::string message = "  Kept only while open: ~/state: Not a directory.  Press Esc.  ";
  EXPECT_EQ(w[2].textAt(1, 25, static_cast<int>(message.size())), message);
  EXPECT_EQ(w[2].attrAt(3, 25), state.promptAttr);
  expectBox(w[2], 11, expectedBox({"    1  Line 1"}), 12);
  // Esc takes it away; the second bookmark says nothing more.
  EXPECT_EQ(w[3].textAt(1, 25, 80), w[0].textAt(1, 25, 80));
  EXPECT_EQ(w[7].textAt(1, 25, 80), w[5].textAt(1, 25, 80));
  EXPECT_EQ(memory.current.markCount, 2);
  EXPECT_EQ(state.topLine, 23);
}

} // namespace
