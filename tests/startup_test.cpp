// Start-up and every way the program ends: colour argument, Q, Ctrl-Break, the
// timer's mode on every exit, the screen handed back.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/ports.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/reader_harness.h"

namespace {

// Runs small numbered books through the reader harness and checks what start-up and shutdown leave
// behind. runReader plays a key script until the program ends and gives its exit code, while
// startOnly stops once start-up is done. Both reset the emulated machine and the global reader
// state at the beginning, not at the end, so a test reads state, screen, cursor and timer port
// writes after its run and before the next one. The colour argument is tested as a table of cases,
// the rest as single tests.
struct ColourArgCase {
  std::vector<std::string> args;
  int scheme; // scheme whose normal attribute shows, or -1 for the message
};

// CaseName turns this text into the test name and folds other characters to one underscore, so
// blanks and signs are spelled out. " 5" gives argument_blank_5 and "5 " gives argument_5_blank;
// unspelled, both would be argument_5, and GoogleTest refuses duplicate names.
void PrintTo(const ColourArgCase& c, std::ostream* os) {
  *os << (c.args.empty() ? "no argument" : "argument");
  for (const std::string& a : c.args) {
    *os << (a.empty() ? " empty" : " ");
    for (const char ch : a) // the characters a test name cannot hold, by name
      *os << (ch == ' '   ? "_blank_"
              : ch == '$' ? "_dollar_"
              : ch == '-' ? "_minus_"
                          : std::string(1, ch));
  }
}

class ColourArgument : public ::testing::TestWithParam<ColourArgCase> {};

// Normal text attribute of each scheme that the cases pick (from the scheme table).
std::uint8_t normalOf(int scheme) {
  // A case that picks a scheme not listed here is compared with 0, so a new scheme in the table
  // needs its attribute added.
  switch (scheme) {
  case 1:
    return 0x07;
  case 5:
    return 0x0F;
  case 12:
    return 0x1F;
  case 16:
    return 0x5E;
  case 18:
    return 0x6E;
  default:
    return 0;
  }
}

TEST_P(ColourArgument, ChoosesSchemeOrRefuses) {
  const ColourArgCase& c = GetParam();
  BookSpec book = numberedBook(3);
  // Differs from the schemes that valid arguments pick, so a result of 16 shows that the book's
  // own scheme was used.
  book.colourScheme = 16;
  RunOptions o;
  o.args = c.args;
  const ReaderRun run = runReader(book, "q", o);
  EXPECT_EQ(run.exitCode, 0);
  if (c.scheme < 0) {
    // The message stands at the cursor on a fresh line; nothing else was drawn.
    EXPECT_EQ(screenText(2).substr(0, 19), "Valid colours 0..18");
    // The message takes 19 of the 80 columns, which leaves 61 blanks.
    EXPECT_EQ(screenText(2).substr(19), std::string(61, ' '));
  } else {
    EXPECT_EQ(state.normalAttr, normalOf(c.scheme));
    EXPECT_EQ(state.header->colourScheme, 16) << "the book's scheme byte is not changed";
  }
}

// 19 is the first number past the range, and 256 would become a valid 0 if it were cut to a byte.
// "$0C" is hexadecimal 12. "0000018" gives 1, the value of its first six characters, and two
// arguments leave the book's 16 in force.
INSTANTIATE_TEST_SUITE_P(Cases, ColourArgument,
                         ::testing::Values(ColourArgCase{{}, 16}, ColourArgCase{{"18"}, 18},
                                           ColourArgCase{{"19"}, -1}, ColourArgCase{{"-1"}, -1},
                                           ColourArgCase{{"256"}, -1}, ColourArgCase{{"abc"}, -1},
                                           ColourArgCase{{"1x"}, -1}, ColourArgCase{{"$0C"}, 12},
                                           ColourArgCase{{"0000018"}, 1}, ColourArgCase{{" 5"}, 5},
                                           ColourArgCase{{"5 "}, -1}, ColourArgCase{{""}, -1},
                                           ColourArgCase{{"5", "6"}, 16}),
                         CaseName());

TEST(StartUp, MonochromeUsesSchemeZeroUnlessArgumentGiven) {
  BookSpec book = numberedBook(3);
  book.colourScheme = 16;
  RunOptions o;
  o.machine.adapter = Adapter::Mono;
  runReader(book, "q", o);
  EXPECT_EQ(state.normalAttr, 0x07);
  EXPECT_EQ(state.statusAttr, 0x70);
  EXPECT_EQ(state.promptAttr, 0x0F);
  EXPECT_EQ(state.matchAttr, 0x70);
  // The options still hold the monochrome adapter, so this shows the argument winning over scheme
  // 0.
  o.args = {"5"};
  runReader(book, "q", o);
  EXPECT_EQ(state.normalAttr, 0x0F);
}

TEST(StartUp, SetsStateAndBlanksScreen) {
  BookSpec book = numberedBook(3);
  book.leftMargin = 4;
  book.colourScheme = 7;
  startOnly(book);
  EXPECT_EQ(state.screenRows, 25);
  EXPECT_EQ(state.displayKind, EgaVgaDisplay);
  // With blinking off, the top attribute bit selects a bright background instead.
  EXPECT_FALSE(videoState().blinkEnabled);
  EXPECT_EQ(state.lineCount, 3);
  EXPECT_EQ(state.topLine, 1);
  EXPECT_EQ(state.linesAbove, 0);
  EXPECT_EQ(state.menuChoice, 1);
  EXPECT_TRUE(state.globalSearch);
  EXPECT_EQ(text(state.marginText), "    ");
  EXPECT_EQ(state.matchAttr, 0x30);
  EXPECT_EQ(state.promptAttr, 0x0F) << "scheme 7 prompts in white on black";
  EXPECT_EQ(state.startAttr, 0x07);
  EXPECT_TRUE(cursorHidden());
}

TEST(StartUp, DisplayKindFollowsAdapter) {
  const struct {
    Adapter adapter;
    std::uint8_t kind;
  } cases[] = {{Adapter::Vga, 3}, {Adapter::Ega, 3}, {Adapter::Cga, 2}, {Adapter::Mono, 1}};
  for (const auto& c : cases) {
    RunOptions o;
    o.machine.adapter = c.adapter;
    startOnly(numberedBook(1), "", o);
    EXPECT_EQ(state.displayKind, c.kind);
  }
}

TEST(StartUp, RowsComeFromTheAdapter) {
  RunOptions o;
  o.machine.rows = 50;
  startOnly(numberedBook(1), "", o);
  EXPECT_EQ(state.screenRows, 50);
  // The machine is still set to 50 rows, so the 25 below comes from the mode switch.
  o.machine.startMode = 4; // a graphics mode: the console switches to 80 x 25 text
  startOnly(numberedBook(1), "", o);
  EXPECT_EQ(state.screenRows, 25);
  EXPECT_EQ(videoState().mode, 3);
}

// The mode stands in bits 1 to 3 of the control byte: 0x34 holds 010, mode 2, and 0x36 holds 011,
// mode 3. The two zero bytes after 0x36 are the count, which the timer takes as 65536.
bool timerEndedInMode3() {
  const auto& w = timerPortWrites();
  // Each setting is a control byte and two count bytes, so start and end together need six writes;
  // this also keeps the indexes below in range.
  if (w.size() < 6) return false;
  const auto n = w.size();
  return w[0].port == TimerControlPort && w[0].value == 0x34 && w[n - 3].port == TimerControlPort &&
         w[n - 3].value == 0x36 && w[n - 2].value == 0 && w[n - 1].value == 0;
}

TEST(Shutdown, QRestoresScreenCursorBlinkAndTimer) {
  const ReaderRun run = runReader(numberedBook(3), "q");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(cursorHidden());
  // Start-up turns blinking off, so finding it on shows that shutdown put it back.
  EXPECT_TRUE(videoState().blinkEnabled);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screenText(row), std::string(80, ' '));
    EXPECT_EQ(screenAttrs(row), std::string(80, '\x07'));
  }
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 1);
  EXPECT_TRUE(timerEndedInMode3());
}

TEST(Shutdown, BreakWritesCaretCAndEndsWith255) {
  const ReaderRun run = runReader(numberedBook(3), "Break");
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(timerEndedInMode3());
  // "^C" where the cursor stood, not after a restored screen.
  bool found = false;
  // The cursor's row at the break is not fixed here, so the whole screen is searched.
  for (int row = 1; row <= 25; ++row)
    found = found || screenText(row).find("^C") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_FALSE(videoState().blinkEnabled) << "stopReader does not run after a break";
}

// A script that forgets its closing q thus shows up as 255 and not as a normal end with 0.
TEST(Shutdown, KeysRunningOutEndAsBreak) {
  EXPECT_EQ(runReader(numberedBook(3), "").exitCode, 255);
}

TEST(Shutdown, InvalidArgumentKeepsBlinkOffAndEndsTimer) {
  RunOptions o;
  // No keys are scripted, so exit code 0 also shows that the refusal ends the program without
  // waiting for a key; a wait would give 255.
  o.args = {"99"};
  EXPECT_EQ(runReader(numberedBook(3), "", o).exitCode, 0);
  EXPECT_FALSE(videoState().blinkEnabled);
  EXPECT_TRUE(timerEndedInMode3());
}

} // namespace
