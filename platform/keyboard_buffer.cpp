// The BIOS keyboard buffer.
#include "platform/keyboard_buffer.h"

#include <deque>
#include <string>

#include "platform/host.h"
#include "platform/pc_keys.h"

namespace {

// One entry: a key, a click (the key scan::Click and its place) or a paste (its text,
// read from `taken` on).
struct Entry {
  PcKey key;
  ScreenPoint click = {};
  bool isPaste = false;
  std::string paste = {};
  // Index of the next character to hand out. It stays below paste.size() while the entry is
  // queued: empty pastes are never pushed, and keyboardPop removes the entry on its last
  // character.
  std::size_t taken = 0;
};

std::deque<Entry> entries;
bool takePastes = false;
ScreenPoint lastClick;
bool breakRequested = false;

bool push(Entry e) {
  // Entries are counted, not characters, so a paste of 200 characters takes one of the 15 places,
  // as a single key does.
  if (entries.size() >= KeyboardBufferSize) {
    host().bell();
    return false;
  }
  entries.push_back(std::move(e));
  return true;
}

// Pastes at the front that nobody reads as text are dropped.
void dropUnreadPastes() {
  while (!takePastes && !entries.empty() && entries.front().isPaste) entries.pop_front();
}

} // namespace

void resetKeyboard() {
  entries.clear();
  takePastes = false;
  lastClick = {};
  breakRequested = false;
}

bool keyboardPush(PcKey key) {
  return push({key});
}

bool keyboardPushPaste(std::string_view text) {
  // Nothing to queue counts as success. keyboardPop reads a character from a paste without testing
  // for an empty one, so an empty entry must not get in.
  if (text.empty()) return true;
  Entry e{{0, 0}, {}};
  e.isPaste = true;
  e.paste = std::string(text.substr(0, PasteLimit));
  return push(std::move(e));
}

bool keyboardPushClick(ScreenPoint at) {
  return push({{0, scan::Click}, at});
}

void keyboardTakePastes(bool on) {
  takePastes = on;
}

ScreenPoint keyboardClickPoint() {
  return lastClick;
}

bool keyboardHasKey() {
  // Dropped before the test, so a buffer holding only unread pastes reports no key, in step with
  // what keyboardPop would find.
  dropUnreadPastes();
  return !entries.empty();
}

bool keyboardFull() {
  return entries.size() >= KeyboardBufferSize;
}

bool keyboardHolds(PcKey key) {
  for (const Entry& e : entries)
    if (!e.isPaste && e.key.character == key.character && e.key.scan == key.scan) return true;
  return false;
}

PcKey keyboardPop() {
  dropUnreadPastes();
  if (entries.empty()) return {0, 0};
  Entry& e = entries.front();
  if (e.isPaste) {
    // One character per call, with the entry left at the front until its last: "ab" takes two
    // pops, and keys queued behind it wait.
    const auto c = static_cast<std::uint8_t>(e.paste[e.taken++]);
    if (e.taken == e.paste.size()) entries.pop_front();
    return {c, c < 0x80 ? scanCodeOfChar(static_cast<char>(c)) : std::uint8_t{0}};
  }
  const PcKey k = e.key;
  // The place is noted when the click is read, not when it is pushed, so a later click still
  // waiting cannot change the answer of keyboardClickPoint.
  if (k.character == 0 && k.scan == scan::Click) lastClick = e.click;
  entries.pop_front();
  return k;
}

void keyboardClear() {
  // Only the entries go; the paste mode, the last click and a requested break stay as they are
  // until resetKeyboard.
  entries.clear();
}
void keyboardRequestBreak() {
  breakRequested = true;
}
bool keyboardBreakRequested() {
  return breakRequested;
}
