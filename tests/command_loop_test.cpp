// The command loop: both key tables, upper-casing of every key value, the colour
// step, the Quit question and the commands that a book's options block.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "reader/command_loop.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"

namespace {

// Runs the loop on a started reader; the exit code, or -1 when the loop returned.
int loopWithKeys(const BookSpec& book, const std::string& keys, const RunOptions& o = {}) {
  startOnly(book, keys, o);
  return catchHalt(runCommandLoop);
}

struct KeyCase {
  std::string keys; // followed by q
  std::uint16_t topLine;
  std::uint8_t hScroll;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << '"' << c.keys << '"';
}

class KeyTables : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTables, KeysMoveTheView) {
  const KeyCase& c = GetParam();
  const ReaderRun run = runReader(numberedBook(100), c.keys + " q");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(state.topLine, c.topLine);
  EXPECT_EQ(state.hScroll, c.hScroll);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTables,
    ::testing::Values(KeyCase{"", 1, 0}, KeyCase{"PgDn", 23, 0}, KeyCase{"Alt-F10", 23, 0},
                      KeyCase{"PgDn PgDn PgUp", 23, 0}, KeyCase{"PgDn Alt-F2", 1, 0},
                      KeyCase{"End", 78, 0}, KeyCase{"Alt-F8", 78, 0}, KeyCase{"Ctrl-PgDn", 78, 0},
                      KeyCase{"Shift-F3", 78, 0}, KeyCase{"End Home", 1, 0},
                      KeyCase{"End Ctrl-PgUp", 1, 0}, KeyCase{"End Ctrl-F10", 1, 0},
                      KeyCase{"Down", 2, 0}, KeyCase{"Space", 2, 0}, KeyCase{"Alt-F9", 2, 0},
                      KeyCase{"Down Down Up", 2, 0}, KeyCase{"Down Down Alt-F1", 2, 0},
                      KeyCase{"Right", 1, 1}, KeyCase{"Alt-F6", 1, 1},
                      KeyCase{"Right Right Left", 1, 1}, KeyCase{"Right Alt-F4", 1, 0},
                      KeyCase{"Tab", 1, 8}, KeyCase{"Tab Tab Shift-Tab", 1, 8},
                      // Keys bound to nothing, among them extended keys whose scan codes upper-case
                      // to letters (Ctrl-Home 119 to W, Ctrl-End 117 to U) and lower-case letters
                      // that are not commands.
                      KeyCase{"a z F2 Enter Del Ctrl-Home Ctrl-End Ctrl-Left Ctrl-Right", 1, 0}),
    CaseName());

TEST(CommandLoop, LowerAndUpperQEndTheLoopButPgDnDoesNot) {
  EXPECT_EQ(loopWithKeys(numberedBook(100), "q"), -1);
  EXPECT_EQ(loopWithKeys(numberedBook(100), "Q"), -1);
  // PgDn has scan code 81, the code of Q: it pages and the loop goes on to the q.
  EXPECT_EQ(loopWithKeys(numberedBook(100), "PgDn Alt-F10 q"), -1);
  EXPECT_EQ(state.topLine, 45);
  EXPECT_EQ(state.lastKey, 'Q');
}

TEST(CommandLoop, RepeatGoesOnFromTheLastMatch) {
  // Line 5 is on the first page; the next lines holding "Line 5" are 50 and 51, each
  // brought to screen row 12.
  EXPECT_EQ(loopWithKeys(numberedBook(100), "f \"line 5\" Enter Enter r r q"), -1);
  EXPECT_EQ(state.topLine, 41);
  EXPECT_FALSE(state.repeatingSearch);
}

TEST(CommandLoop, EmptyBookTakesEveryMovement) {
  BookSpec book;
  book.title = "Empty";
  EXPECT_EQ(loopWithKeys(book, "PgDn End Down Space Up PgUp Home Right Tab q"), -1);
  EXPECT_EQ(state.topLine, 1);
  EXPECT_EQ(state.hScroll, 9);
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(screenText(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(screenTextAt(4, 25, 10), "    0   0%");
}

TEST(CommandLoop, PositionFieldRefreshedAfterEveryKey) {
  startOnly(numberedBook(100), "Down F2 q");
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runCommandLoop), -1);
  ASSERT_EQ(keyWaits().size(), 3u);
  EXPECT_EQ(keyWaits()[1].textAt(4, 25, 10), "   24  24%");
  EXPECT_EQ(keyWaits()[1].textAt(1, 2, 6), "Line 2");
  // A key that does nothing still rewrites the field.
  EXPECT_EQ(keyWaits()[2].textAt(4, 25, 10), "   24  24%");
}

TEST(ColourStep, StepsFromTheBookSchemeAndRedraws) {
  BookSpec book = numberedBook(30);
  book.colourScheme = 5;
  EXPECT_EQ(loopWithKeys(book, "Alt-C q"), -1);
  EXPECT_EQ(state.header->colourScheme, 6);
  EXPECT_EQ(screenAttrs(2), std::string(80, '\x02')) << "the page in scheme 6's text colour";
  EXPECT_EQ(screenAttrs(1), std::string(80, '\x80'));
  EXPECT_EQ(screenAttrs(25), std::string(80, '\x80'));
  EXPECT_EQ(state.promptAttr, 0x1F);
  EXPECT_EQ(loopWithKeys(book, "Alt-C Alt-C q"), -1);
  EXPECT_EQ(state.header->colourScheme, 7);
  EXPECT_EQ(state.promptAttr, 0x0F) << "scheme 7 prompts in white on black";
  EXPECT_EQ(screenAttrs(2), std::string(80, '\x0E'));
}

TEST(ColourStep, NineteenStepsComeBack) {
  std::string keys;
  for (int i = 0; i < 19; ++i) keys += "Alt-C ";
  const struct {
    std::uint8_t bookScheme;
    std::uint8_t afterOne;
    std::uint8_t normalAttr; // of the book's scheme
  } cases[] = {{5, 6, 0x0F}, {18, 0, 0x6E}, {0, 1, 0x07}};
  for (const auto& c : cases) {
    BookSpec book = numberedBook(30);
    book.colourScheme = c.bookScheme;
    EXPECT_EQ(loopWithKeys(book, "Alt-C q"), -1);
    EXPECT_EQ(state.header->colourScheme, c.afterOne);
    EXPECT_EQ(loopWithKeys(book, keys + "q"), -1);
    EXPECT_EQ(state.header->colourScheme, c.bookScheme);
    EXPECT_EQ(screenAttr(1, 2), c.normalAttr) << "scheme " << int(c.bookScheme);
  }
}

TEST(ColourStep, StartsFromTheBookNotTheCommandLine) {
  BookSpec book = numberedBook(30);
  book.colourScheme = 18;
  RunOptions o;
  o.args = {"4"};
  startOnly(book, "Alt-C q", o);
  EXPECT_EQ(state.promptAttr, 0x1F) << "the book's scheme decides the prompts";
  EXPECT_EQ(screenAttr(1, 2), 0x07);
  EXPECT_EQ(screenAttr(1, 1), 0x1E) << "scheme 4's status line";
  EXPECT_EQ(catchHalt(runCommandLoop), -1);
  EXPECT_EQ(state.header->colourScheme, 0);
  EXPECT_EQ(screenAttr(1, 1), 0x70);
  EXPECT_EQ(screenAttr(1, 2), 0x07);
}

TEST(ColourStep, SchemeAboveEighteenShowsEighteenThenZero) {
  BookSpec book = numberedBook(30);
  book.colourScheme = 40;
  startOnly(book, "Alt-C q");
  EXPECT_EQ(screenAttr(1, 2), 0x6E);
  EXPECT_EQ(catchHalt(runCommandLoop), -1);
  EXPECT_EQ(state.header->colourScheme, 0);
  EXPECT_EQ(screenAttr(1, 2), 0x07);
}

TEST(ColourStep, IgnoredOnMonochrome) {
  BookSpec book = numberedBook(30);
  book.colourScheme = 9;
  RunOptions o;
  o.machine.adapter = Adapter::Mono;
  EXPECT_EQ(loopWithKeys(book, "Alt-C q", o), -1);
  EXPECT_EQ(state.header->colourScheme, 9);
  EXPECT_EQ(state.normalAttr, 0x07);
  EXPECT_EQ(state.statusAttr, 0x70);
}

// A command that opens something waits for keys of its own: with "q" as the only
// key left it takes the q and the script runs out (255). A blocked command does
// nothing and the loop ends on the q.
struct GateCase {
  std::string name;
  std::uint8_t outputOptions;
  unsigned sections;
  std::string key;
  int exitCode;
};

class Gates : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gates, BlockedCommandsDoNothing) {
  const GateCase& c = GetParam();
  BookSpec book = numberedBook(60);
  book.outputOptions = c.outputOptions;
  for (unsigned i = 0; i < c.sections; ++i)
    book.sections.push_back(
        {"Part " + std::to_string(i + 1), static_cast<std::uint16_t>(1 + i * 20)});
  startOnly(book, std::string(c.sections >= 2 ? "Esc " : "") + c.key + " q");
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(screenText(r));
  EXPECT_EQ(catchHalt(runCommandLoop), c.exitCode);
  if (c.exitCode == -1) {
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(screenText(r), before[r - 1]) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gates,
    ::testing::Values(
        GateCase{"menu_one_item", 3, 1, "M", -1}, GateCase{"menu_no_item", 3, 0, "m", -1},
        GateCase{"menu_two_items", 3, 2, "m", 255}, GateCase{"info_box", 3, 0, "i", 255},
        GateCase{"repeat_before_search", 3, 0, "R", -1}, GateCase{"find", 3, 0, "f", 255},
        GateCase{"export_file_only", 2, 0, "T", 255}, GateCase{"export_both", 3, 0, "t", 255},
        GateCase{"print_file_only", 2, 0, "P", -1}, GateCase{"export_print_only", 1, 0, "t", -1},
        GateCase{"print_options_0", 0, 0, "p", -1}, GateCase{"export_options_0", 0, 0, "T", -1},
        GateCase{"print_options_4", 4, 0, "P", -1}, GateCase{"export_options_4", 4, 0, "T", -1}),
    [](const auto& param) { return param.param.name; });

TEST(QuitQuestion, WaitsOnTheBottomRowInLightGrey) {
  startOnly(numberedBook(100), "Esc N q");
  const std::string helpLine = screenText(25);
  recordKeyWaits();
  EXPECT_EQ(catchHalt(runCommandLoop), -1);
  ASSERT_GE(keyWaits().size(), 2u);
  const KeyWaitSnapshot& asking = keyWaits()[1];
  EXPECT_EQ(asking.textAt(1, 25, 80), "  Quit? (Y/N) Y  " + helpLine.substr(17));
  for (int c = 1; c <= 17; ++c) EXPECT_EQ(asking.attrAt(c, 25), 0x07) << "column " << c;
  EXPECT_EQ(asking.attrAt(18, 25), 0x70) << "the rest of the row keeps the key help";
  EXPECT_EQ(asking.cursorColumn, 15);
  EXPECT_EQ(asking.cursorRow, 25);
  EXPECT_FALSE(asking.cursorHidden);
  // N: the status line is back and the cursor hidden.
  EXPECT_EQ(screenText(25), helpLine);
  EXPECT_EQ(screenAttrs(25), std::string(80, '\x70'));
  EXPECT_TRUE(cursorHidden());
}

struct QuitCase {
  std::string keys;
  int exitCode; // -1: the question was declined and the loop ended on the final q
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << '"' << c.keys << '"';
}

class QuitAnswers : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitAnswers, EndOrGoOn) {
  BookSpec book = numberedBook(100);
  startOnly(book, GetParam().keys);
  const std::string top = screenText(1), bottom = screenText(25);
  const int code = catchHalt(runCommandLoop);
  EXPECT_EQ(code, GetParam().exitCode);
  if (code == -1) {
    EXPECT_EQ(state.topLine, 1) << "keys other than the answers are ignored while it waits";
    EXPECT_EQ(screenText(1), top);
    EXPECT_EQ(screenText(25), bottom);
  } else {
    // The reader stopped: blinking back, cursor shown, the screen cleared.
    EXPECT_TRUE(videoState().blinkEnabled);
    EXPECT_FALSE(cursorHidden());
    EXPECT_EQ(screenText(2), std::string(80, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitAnswers,
                         ::testing::Values(QuitCase{"Esc N q", -1}, QuitCase{"Esc n q", -1},
                                           QuitCase{"Esc Esc q", -1},
                                           QuitCase{"Esc Down PgDn F1 End Space N q", -1},
                                           QuitCase{"Esc Enter", 0}, QuitCase{"Esc Y", 0},
                                           QuitCase{"Esc Up Alt-F10 y", 0}),
                         CaseName());

} // namespace
