// Search: where a match is brought on screen and which characters are re-coloured,
// Repeat and its start, the ranges, the failure messages with their pause, and the
// progress steps and Esc polls every 80 lines.
#include <gtest/gtest.h>

#include <set>

#include "host/script_host.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/video_memory.h"
#include "reader/command_loop.h"
#include "reader/reader_state.h"
#include "reader/search.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"

namespace {

constexpr int Bottom = 25;

// What the bottom row showed at each key poll (a look at the keyboard that does not
// wait) and at each pause, with the pause's length.
HostOps wrapped;
std::vector<std::string> pollRows;
std::vector<std::string> pauseRows;
std::vector<unsigned> pauses;

// Only polls during a scan are kept: those made while the search banner shows.
void watchPoll(int timeoutMs) {
  if (timeoutMs == 0 && screenText(Bottom).rfind(" Searching (", 0) == 0)
    pollRows.push_back(screenText(Bottom).substr(0, 18));
  wrapped.wait(timeoutMs);
}
void watchPause(unsigned ms) {
  pauseRows.push_back(screenText(Bottom));
  pauses.push_back(ms);
  wrapped.delay(ms);
}
void watchBottomRow() {
  pollRows.clear();
  pauseRows.clear();
  pauses.clear();
  wrapped = host();
  HostOps ops = wrapped;
  ops.wait = watchPoll;
  ops.delay = watchPause;
  hostInstall(ops);
}

// Runs the command loop on the book with the keys; the screen after the last key is
// the last key-wait snapshot.
void run(const BookSpec& book, const std::string& keys) {
  startOnly(book, keys);
  recordKeyWaits();
  watchBottomRow();
  catchHalt(runCommandLoop);
}

const KeyWaitSnapshot& lastScreen() {
  return keyWaits().back();
}

std::set<int> highlighted(const KeyWaitSnapshot& w, int row) {
  std::set<int> cols;
  for (int c = 1; c <= 80; ++c)
    if (w.attrAt(c, row) == state.matchAttr) cols.insert(c);
  return cols;
}

struct PlacementCase {
  const char* typed;
  std::uint16_t match, topLine;
  int row;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.typed;
}

class MatchPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MatchPlacement, ShowsMatchTenLinesDownAtMost) {
  const PlacementCase& c = GetParam();
  run(numberedBook(40), std::string("f \"") + c.typed + "\" Enter Enter");
  EXPECT_EQ(state.topLine, c.topLine);
  EXPECT_EQ(state.linesAbove, c.topLine - 1);
  EXPECT_EQ(state.lastMatchLine, c.match + 1);
  const KeyWaitSnapshot& w = lastScreen();
  EXPECT_EQ(w.textAt(1, c.row, 8), "Line " + std::to_string(c.match) + " ");
  EXPECT_EQ(highlighted(w, c.row), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(pauses.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchPlacement,
                         ::testing::Values(PlacementCase{"line 10", 10, 1, 11},
                                           PlacementCase{"LINE 11", 11, 1, 12},
                                           PlacementCase{"lInE 12", 12, 2, 12},
                                           PlacementCase{"Line 37", 37, 27, 12}),
                         CaseName());

struct HighlightCase {
  const char* name;
  std::uint8_t margin;
  const char* scroll; // keys that scroll the view first
  std::string line;
  const char* typed;
  std::set<int> columns; // on the match's row (row 2)
  const char* shown;     // the characters in those columns, left to right
  bool dictionary = false;
};

void PrintTo(const HighlightCase& c, std::ostream* os) {
  *os << c.name;
}

class Highlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(Highlight, ColoursTheCharactersWhereTheyWereDrawn) {
  const HighlightCase& c = GetParam();
  BookSpec book = numberedBook(3);
  book.leftMargin = c.margin;
  book.dictionaryUsed = c.dictionary;
  book.lines[0] = c.line;
  run(book, std::string(c.scroll) + " f \"" + c.typed + "\" Enter Enter");
  ASSERT_EQ(state.lastMatchLine, 2) << "matched on line 1";
  const KeyWaitSnapshot& w = lastScreen();
  EXPECT_EQ(highlighted(w, 2), c.columns);
  EXPECT_TRUE(highlighted(w, 3).empty());
  std::string shown;
  for (int col : c.columns) shown += w.textAt(col, 2, 1);
  EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Highlight,
    ::testing::Values(
        // ~ takes no column and a tab eight: X is drawn at 16, not at 5 + 12.
        HighlightCase{"mark and tab", 5, "", "~ab\tXYZ", "xyz", {16, 17, 18}, "XYZ"},
        // Scrolled by 4: a to e are counted off, f stands at column 2.
        HighlightCase{
            "scrolled", 0, "Right Right Right Right", "abcdefXYZ", "xyz", {3, 4, 5}, "XYZ"},
        // Scrolled by 4: a, b, c, X and Y are counted off; Z stands at column 2.
        HighlightCase{"partly hidden", 0, "Right Right Right Right", "abcXYZ", "xyz", {2}, "Z"},
        // The margin narrower than the scroll is not reached: it shrinks.
        HighlightCase{
            "margin shrinks", 5, "Right Right Right", "abcdefXYZ", "xyz", {9, 10, 11}, "XYZ"},
        // Only columns up to 80; nothing spills onto the next row.
        HighlightCase{"right edge", 0, "", std::string(78, 'a') + "XYZ", "xyz", {79, 80}, "XY"},
        // Format codes inside a word take no column and do not stop the match.
        HighlightCase{"format codes",
                      2,
                      "",
                      "a ti\x06tl\x05"
                      "e",
                      "title",
                      {5, 6, 7, 8, 9},
                      "title"},
        // "~" finds the section mark, which is not drawn.
        HighlightCase{"section mark", 0, "", "~Chapter one", "~chap", {1, 2, 3, 4}, "Chap"},
        // An entry that does not fit at column 79 is not drawn; the Z after it is.
        HighlightCase{"entry at the edge",
                      0,
                      "",
                      std::string(78, 'a') + dictionaryCode("ent") + "Z",
                      "entz",
                      {79},
                      "Z",
                      true}),
    CaseName());

TEST(Search, RepeatAfterMatchOnLastLineOfRangeTestsNothing) {
  run(numberedBook(30), "f \"line 30\" Enter Enter r");
  EXPECT_EQ(state.lastMatchLine, 31);
  EXPECT_EQ(state.topLine, 20);
  ASSERT_EQ(pauseRows.size(), 1u);
  EXPECT_NE(pauseRows[0].find("- Repeat (global) search unsuccessful -"), std::string::npos);
  EXPECT_EQ(pauses[0], 1500u);
  EXPECT_EQ(scriptHostPausedMs(), 1500u);
  EXPECT_TRUE(pollRows.empty()) << "no line was tested, so none was polled";
}

struct FailureCase {
  const char* keys;
  const char* message;
  std::uint16_t lastMatchLine, topLine;
  const char* searchTyped;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.keys;
}

class SearchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SearchFailure, ShowsMessageForOneAndAHalfSeconds) {
  const FailureCase& c = GetParam();
  run(numberedBook(60), c.keys);
  ASSERT_FALSE(pauseRows.empty());
  const std::string& row = pauseRows.back();
  const std::string msg = c.message;
  const std::size_t at = row.find(msg);
  ASSERT_NE(at, std::string::npos) << row;
  // Centred between columns 1 and 80 on an otherwise blank row.
  EXPECT_EQ(row.substr(0, at), std::string(at, ' '));
  EXPECT_EQ(row.substr(at + msg.size()), std::string(80 - at - msg.size(), ' '));
  const std::size_t right = 80 - at - msg.size();
  EXPECT_LE(at > right ? at - right : right - at, 1u);
  EXPECT_EQ(pauses.back(), 1500u);
  EXPECT_EQ(state.lastMatchLine, c.lastMatchLine);
  EXPECT_EQ(state.topLine, c.topLine);
  EXPECT_EQ(state.searchTyped, makeString(c.searchTyped));
  // The key help is back on the bottom row.
  EXPECT_EQ(lastScreen().textAt(1, Bottom, 80).find(msg), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFailure,
    ::testing::Values(
        FailureCase{"f \"absent\" Enter Enter", "- Global search unsuccessful -", 0, 1, "absent"},
        FailureCase{"f \"absent\" Enter l", "- Local search unsuccessful -", 0, 1, "absent"},
        FailureCase{"f \"absent\" Enter l r", "- Repeat (local) search unsuccessful -", 0, 1,
                    "absent"},
        // A failed Find leaves the last match where it was.
        FailureCase{"f \"line 44\" Enter g f \"x\" Enter g", "- Global search unsuccessful -", 45,
                    34, "x"},
        // Cleared to empty: never matches.
        FailureCase{"f \"line 4\" Enter g f Backspace Backspace Backspace Backspace Backspace "
                    "Backspace Enter g",
                    "- Global search unsuccessful -", 5, 1, ""}),
    CaseName());

BookSpec sectioned() {
  BookSpec b = numberedBook(40);
  b.sections = {{"One", 10}, {"Two", 20}, {"Three", 30}};
  return b;
}

TEST(Search, LocalFindScansTheSectionOfTheTopLine) {
  // Leave the menu, move to line 23 (section 2), find "line 2" locally: the first
  // one in section 2 is line 20, not line 2.
  run(sectioned(), "Esc PgDn f \"line 2\" Enter l");
  EXPECT_EQ(state.rangeFirst, 20);
  EXPECT_EQ(state.rangeLast, 29);
  EXPECT_EQ(state.lastMatchLine, 21);
  EXPECT_EQ(state.topLine, 10);
  EXPECT_FALSE(state.globalSearch);
}

TEST(Search, EscAtScopeQuestionStillSetsTheRangeARepeatUses) {
  BookSpec b = sectioned();
  run(b, "Esc PgDn f \"line 2\" Enter l Home f \"line 3\" Enter Esc");
  // The second Find was judged from the top line 1, in the lead-in: section 1.
  EXPECT_EQ(state.searchKey, makeString("LINE 3"));
  EXPECT_EQ(state.rangeFirst, 10);
  EXPECT_EQ(state.rangeLast, 19);
  EXPECT_EQ(state.topLine, 1) << "no scan ran";
  // The Repeat goes on after line 20 up to line 19: nothing to test.
  run(b, "Esc PgDn f \"line 2\" Enter l Home f \"line 3\" Enter Esc r");
  EXPECT_NE(pauseRows.back().find("- Repeat (local) search unsuccessful -"), std::string::npos);
  EXPECT_EQ(state.lastMatchLine, 21);
}

TEST(Search, RepeatBeforeAnyMatchStartsAtTheRange) {
  // Esc at the scope question: no scan, no match yet; the Repeat then starts at the
  // first line of the local range (section 2), so it finds line 20, not line 2.
  run(sectioned(), "Esc PgDn f Enter l f \"line 2\" Enter Esc r");
  EXPECT_EQ(state.lastMatchLine, 21);
  EXPECT_EQ(state.topLine, 10);
}

// Scans called directly, with what the bottom row showed at each Esc poll.
struct ProgressCase {
  const char* name;
  bool repeat;
  std::uint16_t lastMatchLine, first, last;
  std::vector<std::string> polled; // bottom row columns 1 to 18 at each poll
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, StepsOnLinesThatAreMultiplesOf80) {
  const ProgressCase& c = GetParam();
  // A Find's two questions are answered with Enter: the text kept, the scope kept.
  startOnly(numberedBook(400), c.repeat ? "" : "Enter Enter");
  watchBottomRow();
  state.searchTyped = makeString("absent");
  state.searchKey = makeString("ABSENT");
  state.repeatingSearch = c.repeat;
  state.lastMatchLine = c.lastMatchLine;
  state.rangeFirst = c.first;
  state.rangeLast = c.last;
  findText();
  EXPECT_EQ(pollRows, c.polled);
  EXPECT_EQ(pauses.size(), 1u) << "the scan ran to its end";
}

const std::string Fresh = " Searching (    ) ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Progress,
    ::testing::Values(
        // 1..79 holds no multiple of 80: no poll, no percentage.
        ProgressCase{"no multiple of 80", true, 2, 1, 79, {}},
        ProgressCase{"81 to 159", true, 81, 81, 159, {}},
        // The Repeat's first line, 80, gets no step; 160 does (79.5 % rounds to 80).
        ProgressCase{"repeat from 80", true, 80, 1, 200, {Fresh}},
        ProgressCase{
            "repeat from 79", true, 79, 1, 200, {Fresh, " Searching ( 40%) "}}, // 39.5 % at line 80
        // Lines before the range (chosen by another command since) count as 0 %.
        // 100 x 60 / 141 at line 160.
        ProgressCase{"before the range",
                     true,
                     2,
                     100,
                     240,
                     {Fresh, " Searching (  0%) ", " Searching ( 43%) "}},
        ProgressCase{"global find",
                     false,
                     0,
                     1,
                     400,
                     {Fresh, " Searching ( 20%) ", " Searching ( 40%) ", " Searching ( 60%) ",
                      " Searching ( 80%) "}}),
    CaseName());

TEST(Search, EscAtAPollEndsTheScanQuietly) {
  startOnly(numberedBook(200));
  watchBottomRow();
  state.searchKey = makeString("ABSENT");
  state.searchTyped = makeString("absent");
  state.rangeFirst = 1;
  state.rangeLast = 200;
  state.lastMatchLine = 5;
  state.topLine = 3;
  state.repeatingSearch = true;
  keyboardPush({'x', 45}); // any other key is read and dropped
  findText();
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_FALSE(keyboardHasKey());

  pauses.clear();
  keyboardPush({27, 1});
  findText();
  EXPECT_TRUE(pauses.empty()) << "no message";
  EXPECT_EQ(state.lastMatchLine, 5);
  EXPECT_EQ(state.topLine, 3);
  EXPECT_EQ(state.searchLine, 80) << "stopped at the poll on line 80, before testing it";
}

} // namespace
