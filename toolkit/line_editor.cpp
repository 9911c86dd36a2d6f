// The one-line editor: a field of fixed width on one screen row, edited through the
// console's cursor-based output in the console's current attribute. The cursor always
// stands on the character at position p of the text (start column + p - 1).
#include "toolkit/line_editor.h"

#include <span>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard_buffer.h"
#include "toolkit/keyboard.h"
#include "toolkit/strings.h"

namespace {

constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t FirstTypable = 32; // blank
constexpr std::uint8_t LastTypable = 125; // closing brace
constexpr std::uint8_t ScanUp = 72;
constexpr std::uint8_t ScanDown = 80;

// Field colours of editField: black on light grey on a monochrome screen, else bright
// white on blue; the prompt in bright white on the caller's background.
constexpr std::uint8_t MonoFieldAttr = 0x70;
constexpr std::uint8_t ColourFieldAttr = 0x1F;
constexpr std::uint8_t BrightWhite = 15;

struct EditState {
  ShortString text;
  const ShortString* defaultText;
  std::uint16_t width;
  std::uint8_t startColumn;
  std::uint8_t row;
  std::uint16_t p; // 1-based index of the character under the cursor
};

bool isTypable(std::uint8_t k) {
  return !extendedKey && k >= FirstTypable && k <= LastTypable;
}

// A run of n blanks written at the cursor (at most 255).
void writeBlanks(unsigned n) {
  consoleWrite(text(fillString(' ', static_cast<std::uint8_t>(n < 255 ? n : 255))));
}

void moveTo(std::uint8_t column, std::uint8_t row) {
  consoleGotoXY(column, row);
}

void insertAt(ShortString& s, std::uint16_t p, std::uint8_t ch) {
  for (unsigned i = s.length; i >= p; --i) s.chars[i] = s.chars[i - 1];
  s.chars[p - 1] = ch;
  ++s.length;
}

void deleteAt(ShortString& s, std::uint16_t p) {
  for (unsigned i = p; i < s.length; ++i) s.chars[i - 1] = s.chars[i];
  --s.length;
}

// The text followed by one blank from the start column (what is left of a deletion
// is wiped), the cursor then put back at `column`.
void redrawAfterDelete(const EditState& e, std::uint8_t column) {
  writeTextAt(e.startColumn, e.row, e.text);
  consoleWrite(" ");
  moveTo(column, e.row);
}

void typeInsert(EditState& e, std::uint8_t k) {
  if (e.text.length >= e.width || e.text.length == 255) return; // a full field takes no more
  const std::uint8_t column = consoleWhereX();
  insertAt(e.text, e.p, k);
  writeTextAt(e.startColumn, e.row, e.text);
  if (e.p == e.width) {
    moveTo(column, e.row); // the last cell: the cursor stays on it
  } else {
    moveTo(static_cast<std::uint8_t>(column + 1), e.row);
    ++e.p;
  }
}

void typeOverwrite(EditState& e, std::uint8_t k) {
  if (e.p == e.text.length + 1)
    appendChar(e.text, k);
  else
    e.text.chars[e.p - 1] = k;
  const char ch = static_cast<char>(k);
  consoleWrite({&ch, 1});
  if (e.p == e.width)
    moveTo(static_cast<std::uint8_t>(consoleWhereX() - 1), e.row);
  else
    ++e.p;
}

void backspace(EditState& e) {
  if (e.p <= 1) return;
  const std::uint8_t column = consoleWhereX();
  --e.p;
  deleteAt(e.text, e.p);
  redrawAfterDelete(e, static_cast<std::uint8_t>(column - 1));
}

void restoreDefault(EditState& e) {
  e.text = *e.defaultText;
  writeTextAt(e.startColumn, e.row, e.text);
  if (e.text.length < e.width) writeBlanks(e.width - e.text.length);
}

void deleteUnderCursor(EditState& e) {
  const std::uint8_t column = consoleWhereX();
  if (e.p <= e.text.length) deleteAt(e.text, e.p);
  redrawAfterDelete(e, column);
}

void toggleInsert(EditState&) {
  insertMode = !insertMode;
}

void left(EditState& e) {
  if (e.p == 1) return;
  moveTo(static_cast<std::uint8_t>(consoleWhereX() - 1), e.row);
  --e.p;
}

void right(EditState& e) {
  if (e.p >= e.width || e.p >= e.text.length + 1) return;
  moveTo(static_cast<std::uint8_t>(consoleWhereX() + 1), e.row);
  ++e.p;
}

void home(EditState& e) {
  moveTo(e.startColumn, e.row);
  e.p = 1;
}

void end(EditState& e) {
  const std::uint16_t n = e.text.length;
  if (n < e.width) {
    moveTo(static_cast<std::uint8_t>(e.startColumn + n), e.row);
    e.p = static_cast<std::uint16_t>(n + 1);
  } else {
    moveTo(static_cast<std::uint8_t>(e.startColumn + n - 1), e.row);
    e.p = n;
  }
}

struct EditKey {
  std::uint8_t code;
  void (*action)(EditState&);
};

// Ordinary keys below the typable range that the editor acts on.
constexpr EditKey OrdinaryKeys[] = {
    {KeyBackspace, backspace},
    {KeyEsc, restoreDefault},
};

// Extended keys, by scan code.
constexpr EditKey ExtendedKeys[] = {
    {83, deleteUnderCursor}, {82, toggleInsert}, {75, left}, {77, right}, {71, home}, {79, end},
};

void act(EditState& e, std::uint8_t k) {
  if (isTypable(k)) {
    if (e.p <= e.width) (insertMode ? typeInsert : typeOverwrite)(e, k);
    return;
  }
  for (const EditKey& key : extendedKey ? std::span<const EditKey>(ExtendedKeys)
                                        : std::span<const EditKey>(OrdinaryKeys))
    if (key.code == k) {
      key.action(e);
      return;
    }
}

bool endsEdit(std::uint8_t k) {
  if (extendedKey) return k == ScanUp || k == ScanDown;
  return k == KeyEnter || k == KeyEsc;
}

} // namespace

ShortString editLine(std::uint8_t column, std::uint8_t row, std::uint16_t width,
                     const ShortString& defaultText, std::uint8_t& exitKey) {
  EditState e;
  e.text = defaultText;
  e.defaultText = &defaultText;
  e.width = width;
  e.row = row;
  moveTo(column, row);
  e.startColumn = consoleWhereX();
  writeTextAt(e.startColumn, row, e.text);
  setEditCursor();
  e.p = static_cast<std::uint16_t>(e.text.length + 1);

  // A text pasted meanwhile arrives as typed characters, under the same rules.
  keyboardTakePastes(true);
  bool firstKey = true;
  std::uint8_t k;
  do {
    k = readKey();
    if (firstKey && isTypable(k)) {
      // Typing straight away replaces the default instead of adding to it.
      e.text = ShortString{};
      e.p = 1;
      moveTo(e.startColumn, row);
      writeBlanks(width);
      moveTo(e.startColumn, row);
    }
    firstKey = false;
    act(e, k);
  } while (!endsEdit(k));
  keyboardTakePastes(false);
  exitKey = k;
  return e.text;
}

void editField(std::uint8_t column, std::uint8_t row, std::uint8_t width, const ShortString& prompt,
               ShortString& text, std::uint8_t& exitKey) {
  moveTo(column, row);
  const std::uint8_t callerAttr = consoleAttr;
  consoleAttr = static_cast<std::uint8_t>((callerAttr & 0x70) | BrightWhite);
  consoleWrite(::text(prompt));
  consoleAttr = monoScreen ? MonoFieldAttr : ColourFieldAttr;
  writeBlanks(width);
  text = editLine(static_cast<std::uint8_t>(column + prompt.length), row, width, text, exitKey);
  consoleAttr = callerAttr;
  ShortString line = prompt;
  appendString(line, text);
  writeTextAt(column, row, line);
  if (text.length < width) writeBlanks(width - text.length);
}

void writeTextAt(std::uint8_t column, std::uint8_t row, const ShortString& text) {
  moveTo(column, row);
  consoleWrite(::text(text));
}

void setEditCursor() {
  Registers r;
  r.setAh(0x01);
  r.setCh(monoScreen ? 12 : 6);
  r.setCl(monoScreen ? 13 : 7);
  int10(r);
}
