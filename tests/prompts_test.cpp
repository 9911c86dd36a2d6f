// Bottom-line prompts: one-key questions and their default letter, yes/no, the
// message that waits for Esc, the text entry, and the status lines put back after.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

constexpr int Bottom = 25;

// A book whose prompts are white on black (scheme 7) while the entry field is white
// on blue, so that label and field can be told apart.
BookSpec promptBook() {
  BookSpec b = numberedBook(30);
  b.colourScheme = 7;
  return b;
}

// The status lines as the start-up drew them, to compare with what a prompt leaves.
struct StatusRows {
  std::string top, bottom, bottomAttrs;
};
StatusRows statusRows() {
  return {screenText(1), screenText(Bottom), screenAttrs(Bottom)};
}

void expectStatusLinesBack(const StatusRows& before) {
  EXPECT_EQ(screenText(1), before.top);
  EXPECT_EQ(screenText(Bottom), before.bottom);
  EXPECT_EQ(screenAttrs(Bottom), before.bottomAttrs);
}

struct ChoiceCase {
  const char* keys;
  const char* text;
  std::vector<std::uint8_t> accepted;
  std::uint8_t answer;
  int defaultColumn; // where the cursor waits
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.keys;
}

class AskChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AskChoice, WaitsOnDefaultLetterForAnAcceptedPlainKey) {
  const ChoiceCase& c = GetParam();
  startOnly(promptBook(), c.keys);
  const StatusRows before = statusRows();
  recordKeyWaits();
  const ShortString question = makeString(c.text);
  KeySet accepted{};
  for (std::uint8_t k : c.accepted) accepted.member[k] = true;
  const std::uint8_t key = askChoice(0x4E, question, accepted);
  EXPECT_EQ(key, c.answer);
  EXPECT_FALSE(extendedKey);
  EXPECT_TRUE(cursorHidden());
  EXPECT_EQ(consoleAttr, 0x4E) << "the caller sets the attribute back";

  // While it waits: the question over the start of the key help, which stays on
  // the rest of the row, and the cursor shown on the default letter.
  ASSERT_FALSE(keyWaits().empty());
  const KeyWaitSnapshot& w = keyWaits()[0];
  const int n = question.length;
  EXPECT_EQ(w.textAt(1, Bottom, n), c.text);
  EXPECT_EQ(w.textAt(n + 1, Bottom, 80 - n), before.bottom.substr(n));
  for (int col = 1; col <= n; ++col) EXPECT_EQ(w.attrAt(col, Bottom), 0x4E) << col;
  EXPECT_EQ(w.attrAt(n + 1, Bottom), static_cast<std::uint8_t>(before.bottomAttrs[n]));
  EXPECT_EQ(w.cursorColumn, c.defaultColumn);
  EXPECT_EQ(w.cursorRow, Bottom);
  EXPECT_FALSE(w.cursorHidden);
  EXPECT_EQ(w.textAt(c.defaultColumn, Bottom, 1), "Y");
  // askChoice leaves the status lines to its caller.
  EXPECT_EQ(screenTextAt(1, Bottom, n), c.text);
}

const std::vector<std::uint8_t> EnterNY = {KeyEnter, 'N', 'Y'};

INSTANTIATE_TEST_SUITE_P(
    Cases, AskChoice,
    ::testing::Values(
        // Lower case answers as upper case; Esc, arrows and F-keys are not accepted.
        ChoiceCase{"Esc Up F1 y", " Go on ? (Y/N) Y ", EnterNY, 'Y', 16},
        ChoiceCase{"Enter", " Go on ? (Y/N) Y ", EnterNY, KeyEnter, 16},
        ChoiceCase{"x Right Space N", " Go on ? (Y/N) Y ", EnterNY, 'N', 16},
        // Down arrives as scan code 80, the code of P: only the plain letter answers.
        ChoiceCase{"Down p", " Print ? (Y/P) Y ", {KeyEnter, 'P'}, 'P', 16},
        // A question ending in two blanks has its default letter one column further back.
        ChoiceCase{"Esc n", "  Quit? (Y/N) Y  ", EnterNY, 'N', 15},
        ChoiceCase{"Esc", " Stop ? (Y/N/Esc) Y ", {KeyEnter, KeyEsc, 'N', 'Y'}, KeyEsc, 19}),
    CaseName());

struct YesNoCase {
  const char* keys;
  bool yes;
  std::uint8_t choiceKey;
};

void PrintTo(const YesNoCase& c, std::ostream* os) {
  *os << c.keys;
}

class AskYesNo : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(AskYesNo, AnswersAndPutsStatusLinesBack) {
  const YesNoCase& c = GetParam();
  startOnly(promptBook(), c.keys);
  const StatusRows before = statusRows();
  recordKeyWaits();
  EXPECT_EQ(askYesNo(makeString("Print it")), c.yes);
  EXPECT_EQ(state.choiceKey, c.choiceKey);
  EXPECT_EQ(consoleAttr, state.normalAttr);
  EXPECT_TRUE(cursorHidden());
  expectStatusLinesBack(before);

  ASSERT_FALSE(keyWaits().empty());
  const KeyWaitSnapshot& w = keyWaits()[0];
  EXPECT_EQ(w.textAt(1, Bottom, 20), " Print it ? (Y/N) Y ");
  EXPECT_EQ(w.attrAt(1, Bottom), state.promptAttr);
  EXPECT_EQ(w.attrAt(20, Bottom), state.promptAttr);
  EXPECT_EQ(w.cursorColumn, 19);
  // Every ignored key left the question as it was.
  for (const KeyWaitSnapshot& later : keyWaits()) {
    EXPECT_EQ(later.textAt(1, Bottom, 20), " Print it ? (Y/N) Y ");
    EXPECT_EQ(later.cursorColumn, 19);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AskYesNo,
                         ::testing::Values(YesNoCase{"Esc Esc Esc n", false, 'N'},
                                           YesNoCase{"Enter", true, KeyEnter},
                                           YesNoCase{"y", true, 'Y'},
                                           YesNoCase{"F1 Left q Space Y", true, 'Y'}),
                         CaseName());

TEST(ShowMessageWaitEsc, OnlyPlainEscEndsIt) {
  startOnly(promptBook(), "Enter Space F1 Up x Esc");
  const StatusRows before = statusRows();
  recordKeyWaits();
  showMessageWaitEsc(makeString("Disk full"));
  ASSERT_EQ(keyWaits().size(), 6u) << "every key up to Esc was read";
  expectStatusLinesBack(before);
  for (const KeyWaitSnapshot& w : keyWaits()) {
    EXPECT_EQ(w.textAt(1, Bottom, 26), "  Disk full.  Press Esc.  ");
    EXPECT_EQ(w.textAt(27, Bottom, 54), before.bottom.substr(26)) << "the key help stays";
    EXPECT_EQ(w.attrAt(1, Bottom), state.promptAttr);
    EXPECT_EQ(w.attrAt(26, Bottom), state.promptAttr);
    EXPECT_EQ(w.attrAt(27, Bottom), static_cast<std::uint8_t>(before.bottomAttrs[26]));
    EXPECT_TRUE(w.cursorHidden);
  }
}

TEST(ShowMessageWaitEsc, LongMessageShowsItsFirst78Characters) {
  startOnly(promptBook(), "Esc");
  const std::string digits =
      "1234567890123456789012345678901234567890123456789012345678901234567890123456789X";
  ASSERT_EQ(digits.size(), 80u);
  recordKeyWaits();
  showMessageWaitEsc(makeString(digits));
  ASSERT_EQ(keyWaits().size(), 1u);
  const KeyWaitSnapshot& w = keyWaits()[0];
  EXPECT_EQ(w.textAt(1, Bottom, 80), "  " + digits.substr(0, 78));
  EXPECT_EQ(w.attrAt(80, Bottom), state.promptAttr);
  EXPECT_EQ(w.textAt(1, Bottom - 1, 80), screenText(Bottom - 1)) << "nothing beyond the row";
}

struct EntryCase {
  const char* keys;
  const char* answer;
  std::uint8_t escaped;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.keys;
}

class EditPrompt : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EditPrompt, EditsOnBottomRowAndSetsEscaped) {
  const EntryCase& c = GetParam();
  startOnly(promptBook(), c.keys);
  const StatusRows before = statusRows();
  recordKeyWaits();
  const ShortString answer = editPrompt(makeString("Text to find: "), makeString("abc"));
  EXPECT_EQ(text(answer), c.answer);
  EXPECT_EQ(state.escaped, c.escaped);
  EXPECT_EQ(consoleAttr, state.normalAttr);
  EXPECT_TRUE(cursorHidden());
  expectStatusLinesBack(before);

  // The label from column 1 (a blank, then the prompt from column 2) in bright white
  // on the prompt's background, the 37-cell field right after it.
  ASSERT_FALSE(keyWaits().empty());
  const KeyWaitSnapshot& w = keyWaits()[0];
  EXPECT_EQ(w.textAt(1, Bottom, 53), " Text to find: abc" + std::string(35, ' '));
  for (int col = 1; col <= 15; ++col) EXPECT_EQ(w.attrAt(col, Bottom), 0x0F) << col;
  for (int col = 16; col <= 52; ++col) EXPECT_EQ(w.attrAt(col, Bottom), 0x1F) << col;
  EXPECT_EQ(w.textAt(53, Bottom, 28), before.bottom.substr(52)) << "the key help stays";
  EXPECT_EQ(w.cursorColumn, 19);
  EXPECT_EQ(w.cursorRow, Bottom);
  EXPECT_FALSE(w.cursorHidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditPrompt,
                         ::testing::Values(EntryCase{"Enter", "abc", KeyEnter},
                                           EntryCase{"x y Enter", "xy", KeyEnter},
                                           EntryCase{"Backspace x Esc", "abc", KeyEsc},
                                           EntryCase{"Backspace Up", "ab", 72}),
                         CaseName());

TEST(EditPrompt, FieldHoldsThirtySevenCharacters) {
  const std::string typed(40, 'k');
  startOnly(promptBook(), "\"" + typed + "\" Enter");
  const ShortString answer = editPrompt(makeString("Text to find: "), ShortString{});
  EXPECT_EQ(text(answer), std::string(37, 'k'));
  EXPECT_EQ(state.escaped, KeyEnter);
}

TEST(WriteAtCursor, WritesInConsoleAttrAndMovesCursorOn) {
  startOnly(promptBook());
  consoleAttr = 0x2E;
  gotoXY(30, 12);
  writeAtCursor(makeString("menu"));
  writeAtCursor(makeString("!"));
  EXPECT_EQ(screenTextAt(29, 12, 7), " menu! ");
  EXPECT_EQ(screenAttr(30, 12), 0x2E);
  EXPECT_EQ(screenAttr(34, 12), 0x2E);
  EXPECT_EQ(cursorColumn(), 35);
  EXPECT_EQ(cursorRow(), 12);
}

} // namespace
