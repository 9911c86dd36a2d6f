// Bottom-line prompts and messages. Each takes over the bottom row, where the key help
// normally stands; all but writeAtCursor and askChoice draw the status lines again
// before they return.
#include "reader/prompts.h"

#include "platform/console.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t EntryFieldWidth = 37;
constexpr unsigned MessageLimit = 80; // characters of a message and columns of the row

std::uint8_t upperKey(std::uint8_t k) {
  return k >= 'a' && k <= 'z' ? static_cast<std::uint8_t>(k - 'a' + 'A') : k;
}

bool endsInTwoBlanks(const ShortString& s) {
  return s.length >= 2 && s.chars[s.length - 1] == ' ' && s.chars[s.length - 2] == ' ';
}

ShortString joined(std::string_view before, const ShortString& middle, std::string_view after) {
  ShortString s = makeString(before);
  appendString(s, middle);
  appendText(s, after);
  return s;
}

} // namespace

KeySet makeKeySet(std::initializer_list<std::uint8_t> keys) {
  KeySet s{};
  for (std::uint8_t k : keys) s.member[k] = true;
  return s;
}

void writeAtCursor(const ShortString& text) {
  const std::uint8_t column = whereX();
  const std::uint8_t row = whereY();
  fastWrite(column, row, consoleAttr, text);
  gotoXY(static_cast<std::uint8_t>(column + text.length), row);
}

std::uint8_t askChoice(std::uint8_t attr, const ShortString& text, const KeySet& accepted) {
  consoleAttr = attr;
  gotoXY(1, state.screenRows);
  writeAtCursor(text);
  // The cursor waits on the default letter, which stands before the closing blank
  // (or the two closing blanks).
  const unsigned after = 1u + text.length;
  const unsigned back = endsInTwoBlanks(text) ? 3 : 2;
  gotoXY(static_cast<std::uint8_t>(after > back ? after - back : 1), state.screenRows);
  showCursor();
  std::uint8_t key;
  do {
    key = upperKey(readKey());
  } while (extendedKey || !accepted.member[key]);
  hideCursor();
  return key;
}

bool askYesNo(const ShortString& question) {
  state.choiceKey = askChoice(state.promptAttr, joined(" ", question, " ? (Y/N) Y "),
                              makeKeySet({KeyEnter, 'N', 'Y'}));
  const bool yes = state.choiceKey == KeyEnter || state.choiceKey == 'Y';
  useNormalAttr();
  drawStatusLines();
  return yes;
}

void showMessageWaitEsc(const ShortString& text) {
  ShortString message = text;
  truncateTo(message, MessageLimit);
  ShortString line = joined("  ", message, ".  Press Esc.  ");
  truncateTo(line, MessageLimit);
  fastWrite(1, state.screenRows, state.promptAttr, line);
  std::uint8_t key;
  do {
    key = readKey();
  } while (extendedKey || key != KeyEsc);
  drawStatusLines();
}

ShortString editPrompt(const ShortString& prompt, const ShortString& defaultText) {
  consoleAttr = state.promptAttr;
  ShortString answer = defaultText;
  editField(1, state.screenRows, EntryFieldWidth, joined(" ", prompt, ""), answer, state.escaped);
  hideCursor();
  useNormalAttr();
  drawStatusLines();
  return answer;
}
