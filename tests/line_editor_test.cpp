// The line editor: every key rule of editLine, the field and prompt of editField, the
// editing cursor and the insert mode carried from one edit to the next.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios.h"
#include "platform/console.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"

namespace {

// Feeds scripted keys to the line editor and checks the text it returns, the key that ended the
// edit, and what it leaves on the screen. startOnly comes first in each test, because it starts
// the reader and queues the keys that editLine or editField then consumes. Results after the edit
// are read from the shared screen, cursor, consoleAttr and insertMode. What is visible only during
// an edit comes from the snapshots taken at each key wait, so recordKeyWaits has to run before the
// edit.
constexpr int FieldColumn = 11;
constexpr int FieldRow = 5;

struct EditCase {
  const char* name;
  // Cells in the field, which is not a bound on the default: a six-letter default in a width of 3
  // stays whole until a typed key replaces it.
  std::uint16_t width;
  const char* defaultText;
  const char* keys;
  const char* result;
  std::uint8_t exitKey;
  bool extended;     // extendedKey after the edit
  const char* shown; // the screen from the field's start column
  // An absolute screen column, so an empty field leaves 11 and "abc" with the cursor after it
  // leaves 14. In a full field of width 3 the cursor stays on the last cell, 13.
  int cursor;        // cursor column afterwards, 0: not checked
};

// Field at column 11 of row 5; the keys of each case end the edit themselves.
const EditCase EditCases[] = {
    {"FirstTypedKeyClearsDefault", 6, "abc", "x Enter", "x", 13, false, "x     ", 12},
    {"LeftThenLetterInsertsBeforeLast", 6, "abc", "Left x Enter", "abxc", 13, false, "abxc  ", 14},
    {"LeftAtStartStays", 6, "abc", "Home Left x Enter", "xabc", 13, false, "xabc  ", 12},
    {"BackspaceFirstRemovesLastChar", 6, "abc", "Backspace Enter", "ab", 13, false, "ab    ", 13},
    {"BackspaceAtStartDoesNothing", 6, "abc", "Home Backspace Enter", "abc", 13, false, "abc   ",
     11},
    {"EscRestoresAndShowsDefault", 6, "abc", "Backspace q w e r Esc", "abc", 27, false, "abc   ",
     0},
    {"EnterKeepsUnchangedDefault", 6, "abc", "Enter", "abc", 13, false, "abc   ", 14},
    {"UpEndsTheEdit", 6, "abc", "Backspace Up", "ab", 72, true, "ab    ", 13},
    {"DownEndsTheEdit", 6, "abc", "x Down", "x", 80, true, "x     ", 12},
    {"UntypableKeysChangeNothing", 6, "abc", "x ~ \"\x7F\x81\xFD\" Tab Ctrl-A F1 PgDn H Enter",
     "xH", 13, false, "xH    ", 13},
    {"UntypableFirstKeyKeepsDefault", 6, "abc", "~ x Enter", "abcx", 13, false, "abcx  ", 15},
    {"DelRemovesCharUnderCursor", 6, "abc", "Home Del Enter", "bc", 13, false, "bc    ", 11},
    {"DelAfterTextDoesNothing", 6, "abc", "Del Enter", "abc", 13, false, "abc   ", 14},
    {"RightStopsJustAfterText", 6, "abc", "Home Right Right Right Right x Enter", "abcx", 13, false,
     "abcx  ", 15},
    {"RightStopsOnLastCell", 3, "abc", "Home Right Right Right Backspace Enter", "ac", 13, false,
     "ac ", 12},
    {"FullFieldTakesNothingInInsertMode", 3, "abc", "Home x End y Enter", "abc", 13, false, "abc",
     13},
    {"InsertIntoLastCellKeepsCursorThere", 4, "abc", "End x y Backspace Enter", "abx", 13, false,
     "abx ", 13},
    {"OverwriteFillsAndKeepsLastCell", 3, "ab", "Ins End x y Enter", "aby", 13, false, "aby", 13},
    {"OverwriteReplacesUnderCursor", 6, "abc", "Ins Home x Enter", "xbc", 13, false, "xbc   ", 12},
    {"LongDefaultShownWholeTakesNoTyping", 3, "abcdef", "Left x Enter", "abcdef", 13, false,
     "abcdef", 16},
    {"LongDefaultClearedByTyping", 3, "abcdef", "x Enter", "x", 13, false, "x  ", 12},
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the struct's raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditLineKeys : public ::testing::TestWithParam<EditCase> {};

// The key script must contain the key that ends the edit. For "Left x Enter" on "abc" the cursor
// starts at 14, Left moves it to 13, x is inserted there, and the result is "abxc" with the cursor
// back at 14.
TEST_P(EditLineKeys, GiveTextExitKeyScreenAndCursor) {
  const EditCase& c = GetParam();
  startOnly(numberedBook(3), c.keys);
  consoleAttr = 0x1F;
  std::uint8_t exitKey = 0;
  const ShortString result =
      editLine(FieldColumn, FieldRow, c.width, makeString(c.defaultText), exitKey);
  EXPECT_EQ(text(result), c.result);
  EXPECT_EQ(exitKey, c.exitKey);
  EXPECT_EQ(extendedKey, c.extended);
  // The length compared is that of the expected text, so its trailing blanks matter: "x     "
  // proves that the old "bc" was erased from the field.
  EXPECT_EQ(screenTextAt(FieldColumn, FieldRow, static_cast<int>(std::strlen(c.shown))), c.shown);
  if (c.cursor != 0) {
    EXPECT_EQ(cursorColumn(), c.cursor);
    EXPECT_EQ(cursorRow(), FieldRow);
  }
}

// The names become part of the test names, so each must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, EditLineKeys, ::testing::ValuesIn(EditCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(EditLine, WritesInConsoleAttrWithEditingCursor) {
  startOnly(numberedBook(3), "x Enter");
  consoleAttr = 0x4E;
  recordKeyWaits();
  std::uint8_t exitKey = 0;
  editLine(FieldColumn, FieldRow, 4, makeString("abc"), exitKey);
  // One wait before x and one before Enter. The first snapshot therefore shows the untouched
  // default with the cursor just after it, at column 14.
  ASSERT_EQ(keyWaits().size(), 2u);
  const KeyWaitSnapshot& waiting = keyWaits()[0];
  EXPECT_EQ(waiting.textAt(FieldColumn, FieldRow, 4), "abc ");
  EXPECT_EQ(waiting.attrAt(FieldColumn + 2, FieldRow), 0x4E);
  EXPECT_EQ(waiting.cursorColumn, FieldColumn + 3);
  EXPECT_EQ(waiting.cursorStart, 6);
  EXPECT_EQ(waiting.cursorEnd, 7);
  // The first typed key blanked the whole field in the same attribute.
  for (int c = FieldColumn; c < FieldColumn + 4; ++c) EXPECT_EQ(screenAttr(c, FieldRow), 0x4E);
}

// One queue of keys serves four edits, each taking keys up to its own Enter. The first and third
// only toggle the mode with Ins; the second and fourth type x at the start of the same "abc",
// giving "xbc" when overwriting and "xabc" when inserting.
TEST(EditLine, InsertModeCarriesToTheNextEdit) {
  startOnly(numberedBook(3), "Ins Enter Home x Enter Ins Enter Home x Enter");
  EXPECT_TRUE(insertMode);
  std::uint8_t exitKey = 0;
  const ShortString abc = makeString("abc");
  EXPECT_EQ(text(editLine(FieldColumn, FieldRow, 6, abc, exitKey)), "abc");
  EXPECT_FALSE(insertMode);
  EXPECT_EQ(text(editLine(FieldColumn, FieldRow, 6, abc, exitKey)), "xbc") << "overwrite";
  EXPECT_EQ(text(editLine(FieldColumn, FieldRow, 6, abc, exitKey)), "abc");
  EXPECT_TRUE(insertMode);
  EXPECT_EQ(text(editLine(FieldColumn, FieldRow, 6, abc, exitKey)), "xabc") << "insert";
}

TEST(SetEditCursor, UnderlineForTheAdapter) {
  const struct {
    Adapter adapter;
    int start, end;
  } cases[] = {{Adapter::Vga, 6, 7}, {Adapter::Cga, 6, 7}, {Adapter::Mono, 12, 13}};
  // setEditCursor takes no argument, so the shape has to follow from the machine; the reader is
  // started anew for each adapter.
  for (const auto& c : cases) {
    RunOptions o;
    o.machine.adapter = c.adapter;
    startOnly(numberedBook(1), "", o);
    setEditCursor();
    EXPECT_EQ(videoState().cursorStart, c.start);
    EXPECT_EQ(videoState().cursorEnd, c.end);
  }
}

TEST(WriteTextAt, WritesAtPositionAndMovesCursorOn) {
  startOnly(numberedBook(1));
  consoleAttr = 0x2A;
  writeTextAt(5, 7, makeString("hello"));
  // Reads one cell more on either side of the five written, so a stray character at column 4 or 10
  // would show.
  EXPECT_EQ(screenTextAt(4, 7, 7), " hello ");
  EXPECT_EQ(screenAttr(5, 7), 0x2A);
  EXPECT_EQ(screenAttr(9, 7), 0x2A);
  EXPECT_EQ(cursorColumn(), 10);
  EXPECT_EQ(cursorRow(), 7);
}

struct FieldCase {
  Adapter adapter;
  std::uint8_t callerAttr;
  std::uint8_t promptAttr; // bright white on the caller's background, no blink
  // Depends on the adapter and not on the caller: both Vga cases expect 0x1F although their
  // callers' attributes differ, and Mono expects 0x70. The prompt does follow the caller: 0xCE
  // without the blink bit is 0x4E, and a bright white foreground makes it 0x4F.
  std::uint8_t fieldAttr;
  int cursorStart;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "caller attr " << int(c.callerAttr);
}

class EditFieldLook : public ::testing::TestWithParam<FieldCase> {};

// editField changes the look twice: prompt and field have their own attributes while it waits for
// keys, and the finished line is redrawn in the caller's. The first look survives only in the
// snapshot, the second is read from the screen.
TEST_P(EditFieldLook, PromptFieldThenFinalLineInCallerAttr) {
  const FieldCase& c = GetParam();
  RunOptions o;
  o.machine.adapter = c.adapter;
  startOnly(numberedBook(3), "Backspace d Enter", o);
  recordKeyWaits();
  consoleAttr = c.callerAttr;
  ShortString value = makeString("abc");
  std::uint8_t exitKey = 0;
  editField(1, 10, 10, makeString(" Name: "), value, exitKey);
  EXPECT_EQ(text(value), "abd");
  EXPECT_EQ(exitKey, 13);
  EXPECT_EQ(consoleAttr, c.callerAttr);

  ASSERT_FALSE(keyWaits().empty());
  const KeyWaitSnapshot& w = keyWaits()[0];
  // The prompt's seven characters fill columns 1 to 7 and the ten field cells 8 to 17. Column 18
  // is read as well, to show that the field ends there, and the cursor after "abc" is at 8 + 3 =
  // 11.
  EXPECT_EQ(w.textAt(1, 10, 18), " Name: abc        ");
  for (int col = 1; col <= 7; ++col) EXPECT_EQ(w.attrAt(col, 10), c.promptAttr) << col;
  for (int col = 8; col <= 17; ++col) EXPECT_EQ(w.attrAt(col, 10), c.fieldAttr) << col;
  EXPECT_EQ(w.attrAt(18, 10), 0x07) << "nothing past the field";
  EXPECT_EQ(w.cursorColumn, 11);
  EXPECT_EQ(w.cursorRow, 10);
  EXPECT_EQ(w.cursorStart, c.cursorStart);

  EXPECT_EQ(screenTextAt(1, 10, 18), " Name: abd        ");
  // Covers prompt and field alike, blank cells included, so no cell may keep its editing colour.
  for (int col = 1; col <= 17; ++col) EXPECT_EQ(screenAttr(col, 10), c.callerAttr) << col;
  EXPECT_EQ(screenAttr(18, 10), 0x07);
}

INSTANTIATE_TEST_SUITE_P(Adapters, EditFieldLook,
                         ::testing::Values(FieldCase{Adapter::Vga, 0xCE, 0x4F, 0x1F, 6},
                                           FieldCase{Adapter::Vga, 0x1E, 0x1F, 0x1F, 6},
                                           FieldCase{Adapter::Mono, 0x07, 0x0F, 0x70, 12}),
                         CaseName());

// The typed x clears "old" and y follows it, yet Esc brings the default back both in value and on
// the screen. The field starts at column 6, after the three characters of the prompt.
TEST(EditField, EscLeavesDefaultOnTheLine) {
  startOnly(numberedBook(3), "x y Esc");
  consoleAttr = 0x07;
  ShortString value = makeString("old");
  std::uint8_t exitKey = 0;
  editField(3, 12, 5, makeString("F: "), value, exitKey);
  EXPECT_EQ(text(value), "old");
  EXPECT_EQ(exitKey, 27);
  EXPECT_EQ(screenTextAt(1, 12, 12), "  F: old    ");
}

} // namespace
