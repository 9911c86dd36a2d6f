// What the reader remembers of a book, run whole in the script host with a state folder
// of the test's own: the place left, found again with Backspace or OCTAVO_RESUME=yes;
// the way back through every kind of jump; damaged, foreign and unwritable state; a
// rebuilt book; OCTAVO_STATE=off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "book/book_identity.h"
#include "platform/machine.h"
#include "platform/state_store.h"
#include "reader/book_memory.h"
#include "reader/memory_record.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "tests/support/tool_run.h"

namespace {

// The file the book's memory is kept in.
std::filesystem::path stateFile(const std::filesystem::path& folder, const BookSpec& book) {
  BookBlocks blocks;
  std::string error;
  EXPECT_TRUE(buildBlocks(book, blocks, error)) << error;
  const auto& header = *reinterpret_cast<const BookHeader*>(blocks.header.data());
  const auto& text = *reinterpret_cast<const TextBlock*>(blocks.text.data());
  return folder / (recordName(bookIdentity(header, text)) + ".state");
}

std::string head(const std::filesystem::path& file) {
  return "octavo-state 1\nbook " + file.stem().string() + "\n";
}

ReaderRun run(const BookSpec& book, const std::string& keys, const std::filesystem::path& folder,
              MachineConfig machine = {}) {
  RunOptions o;
  o.machine = machine;
  o.stateFolder = folder;
  return runReader(book, keys, o);
}

// A book of 100 numbered lines in three sections: it opens on its contents menu.
BookSpec sectionedBook() {
  BookSpec b = numberedBook(100);
  b.sections = {{"One", 1}, {"Two", 30}, {"Three", 60}};
  return b;
}

// The top line of the page each time the reader waited for a key.
std::vector<int> topLines(const std::vector<KeyWaitSnapshot>& waits) {
  std::vector<int> tops;
  for (const KeyWaitSnapshot& w : waits) {
    const std::string row = w.textAt(1, 2, 10);
    tops.push_back(row.rfind("Line ", 0) == 0 ? std::atoi(row.c_str() + 5) : 0);
  }
  return tops;
}

TEST(BookMemory, ThePlaceLeftIsKeptOnQAndOneBackspaceAway) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  const auto file = stateFile(folder.path, book);
  EXPECT_EQ(run(book, "PgDn PgDn Right q", folder.path).exitCode, 0);
  EXPECT_EQ(readTextFile(file), head(file) + "left 45 1\n");

  // Opened again: the first page as always; Backspace goes to the place left.
  EXPECT_EQ(run(book, "Backspace q", folder.path).exitCode, 0);
  EXPECT_EQ(state.topLine, 45);
  EXPECT_EQ(state.hScroll, 1);
  // A reading that only looked (Esc answered N, a key bound to nothing) keeps it.
  EXPECT_EQ(run(book, "Esc N x q", folder.path).exitCode, 0);
  EXPECT_EQ(readTextFile(file), head(file) + "left 45 1\n");
  // Every way out keeps it: Ctrl-Break, the Quit question, keys running out.
  for (const char* keys : {"Down Break", "Down Down Esc Y", "Down Down Down"}) {
    EXPECT_NE(run(book, keys, folder.path).exitCode, -1);
    EXPECT_EQ(readTextFile(file), head(file) + "left " + std::to_string(state.topLine) + " 0\n")
        << keys;
  }
}

TEST(BookMemory, ResumeYesOpensAtThePlaceLeftWithoutTheMenu) {
  ScratchFolder folder;
  const BookSpec book = sectionedBook();
  EXPECT_EQ(run(book, "Enter End Up q", folder.path).exitCode, 0);
  MachineConfig machine;
  machine.resume = true;
  prepareReader(book, "q", machine);
  stateStoreUseFolder(folder.path, "");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  ASSERT_EQ(keyWaits().size(), 1u);
  EXPECT_EQ(topLines(keyWaits())[0], 77) << "the first screen is that page";
  EXPECT_EQ(keyWaits()[0].textAt(1, 1, 8), "Numbered");

  // Without a place left, the book opens as always, on its menu.
  ScratchFolder empty;
  prepareReader(book, "Esc q", machine);
  stateStoreUseFolder(empty.path, "");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  EXPECT_EQ(keyWaits()[0].textAt(18, 24, 32), "Use arrow keys or type letters: ");
}

TEST(BookMemory, BackspaceGoesBackThroughEveryJumpToThePlaceLeft) {
  ScratchFolder folder;
  const BookSpec book = sectionedBook();
  EXPECT_EQ(run(book, "Enter PgDn PgDn q", folder.path).exitCode, 0); // left at 45
  // The menu at the start is where the reading begins: Enter there is no jump. Then
  // Down, and the jumps End, Home, the menu (Three), a search hit (line 7, shown from
  // line 1), Ctrl-PgDn, and Backspace all the way back.
  prepareReader(book, "Enter Down End Home M Down Down Enter f \"line 7\" Enter Enter "
                      "Ctrl-PgDn Backspace Backspace Backspace Backspace Backspace Backspace "
                      "Backspace Backspace q");
  stateStoreUseFolder(folder.path, "");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  std::vector<int> tops = topLines(keyWaits());
  // The menu, the search's two questions and the menu at M show no page: left out.
  std::erase(tops, 0);
  const std::vector<int> expected = {
      1,  2,  78, 1,  60,             // Enter, Down, End, Home, M ... Enter
      60, 60, 60, 60, 60, 60, 60, 60, // the search: its text typed key by key, then G or L
      1,  78,                         // the hit on line 7, Ctrl-PgDn
      1,  60, 1,  78, 2,  45, 45, 45  // back: 1, 60, 1, 78, 2, the place left; then nothing
  };
  EXPECT_EQ(tops, expected);
}

TEST(BookMemory, TheWayBackHoldsSixteenPlacesTheOldestThePlaceLeft) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  EXPECT_EQ(run(book, "PgDn PgDn q", folder.path).exitCode, 0); // left at 45
  std::string keys = "Down";
  for (int i = 0; i < 12; ++i) keys += " End Home";
  for (int i = 0; i < 17; ++i) keys += " Backspace";
  prepareReader(book, keys + " q");
  stateStoreUseFolder(folder.path, "");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runProgram), 0);
  const std::vector<int> tops = topLines(keyWaits());
  ASSERT_GE(tops.size(), 3u);
  // After fifteen Backspaces the earliest of the latest jumps kept; then the place left;
  // then nothing.
  EXPECT_EQ(std::vector<int>(tops.end() - 3, tops.end()), (std::vector<int>{78, 45, 45}));
}

TEST(BookMemory, DamagedOrForeignStateIsIgnoredAndReplacedByTheNextSave) {
  const BookSpec book = numberedBook(100);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut short", "octavo-state 1\nbook "},
      {"another book's", "octavo-state 1\nbook 0000000000000001\nleft 45 0\n"},
      {"a line past the end", "octavo-state 1\nBOOK\nleft 101 0\n"},
      {"too large", "octavo-state 1\nBOOK\nleft 45 0\n" + std::string(20000, '\n')},
      {"binary", std::string("\0\xff\x13\n\n", 5)},
  };
  for (const auto& [name, damaged] : cases) {
    ScratchFolder folder;
    const auto file = stateFile(folder.path, book);
    std::string text = damaged;
    if (const auto at = text.find("BOOK"); at != std::string::npos)
      text.replace(at, 4, "book " + file.stem().string());
    writeTextFile(file, text);
    EXPECT_EQ(run(book, "Backspace PgDn q", folder.path).exitCode, 0) << name;
    EXPECT_EQ(state.topLine, 23) << name << ": Backspace found nothing to go back to";
    EXPECT_EQ(readTextFile(file), head(file) + "left 23 0\n") << name;
  }
  // A folder where the file should be: nothing read; nothing kept, and the book reads on.
  ScratchFolder folder;
  const auto file = stateFile(folder.path, book);
  std::filesystem::create_directories(file);
  EXPECT_EQ(run(book, "Backspace PgDn b a Esc Esc PgDn q", folder.path).exitCode, 0);
  EXPECT_EQ(state.topLine, 45);
  EXPECT_TRUE(std::filesystem::is_directory(file));
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path, e))
    EXPECT_EQ(entry.path(), file) << "nothing half-written left beside it";
}

TEST(BookMemory, ARebuiltBookStartsAfresh) {
  ScratchFolder folder;
  BookSpec book = numberedBook(100);
  const auto first = stateFile(folder.path, book);
  EXPECT_EQ(run(book, "PgDn PgDn q", folder.path).exitCode, 0);
  book.lines[50] = "Line 51, rewritten";
  const auto rebuilt = stateFile(folder.path, book);
  ASSERT_NE(first, rebuilt);
  EXPECT_EQ(run(book, "Backspace q", folder.path).exitCode, 0);
  EXPECT_EQ(state.topLine, 1) << "no place left for this book";
  EXPECT_EQ(readTextFile(first), head(first) + "left 45 0\n") << "the other book's is untouched";
  EXPECT_FALSE(std::filesystem::exists(rebuilt)) << "nothing to keep: nothing written";
}

TEST(BookMemory, StateOffReadsAndKeepsNothing) {
  ScratchFolder folder;
  const BookSpec book = numberedBook(100);
  const auto file = stateFile(folder.path, book);
  writeTextFile(file, head(file) + "left 45 0\n");
  MachineConfig off;
  off.keepState = false;
  EXPECT_EQ(run(book, "Backspace PgDn b a Esc q", folder.path, off).exitCode, 0);
  EXPECT_EQ(state.topLine, 23);
  EXPECT_EQ(readTextFile(file), head(file) + "left 45 0\n");
  EXPECT_EQ(memory.current.markCount, 1) << "a bookmark lasts while the book is open";
}

TEST(BookMemory, TheSettingsTakeYesNoOnOffAndRefuseAnythingElse) {
  struct Case {
    const char* variable;
    const char* value;
    bool accepted;
    bool resume, keepState;
    const char* error;
  };
  const Case cases[] = {
      {"OCTAVO_RESUME", "yes", true, true, true, ""},
      {"OCTAVO_RESUME", "no", true, false, true, ""},
      {"OCTAVO_RESUME", "", true, false, true, ""},
      {"OCTAVO_RESUME", "maybe", false, false, true,
       "OCTAVO_RESUME=maybe is not a way to open the book (yes or no)"},
      {"OCTAVO_RESUME", "1", false, false, true,
       "OCTAVO_RESUME=1 is not a way to open the book (yes or no)"},
      {"OCTAVO_STATE", "off", true, false, false, ""},
      {"OCTAVO_STATE", "on", true, false, true, ""},
      {"OCTAVO_STATE", "no", false, false, true,
       "OCTAVO_STATE=no is not a way to keep the reading (on or off)"},
  };
  for (const Case& c : cases) {
    setenv(c.variable, c.value, 1);
    MachineConfig config;
    std::string error;
    EXPECT_EQ(machineConfigFromEnvironment(0, config, error), c.accepted)
        << c.variable << "=" << c.value;
    EXPECT_EQ(error, c.error);
    if (c.accepted) {
      EXPECT_EQ(config.resume, c.resume) << c.value;
      EXPECT_EQ(config.keepState, c.keepState) << c.value;
    }
    unsetenv(c.variable);
  }
}

} // namespace
