// The reader's memory of a book: the record read at start-up, the way back, the
// bookmarks and the saves, each joined with what another copy of the book saved.
#include "reader/book_memory.h"

#include <cstring>
#include <string>

#include "book/book_identity.h"
#include "book/expand_line.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/state_store.h"
#include "reader/page_view.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"

BookMemory memory;

namespace {

// "Kept only while open: ~/.local/state/octavo: Permission denied.  Press Esc."
constexpr char NotKept[] = "Kept only while open: ";

// A bookmark's words in the file: the section's name and the line's first words.
std::string fileLabel(std::uint16_t line) {
  std::string label(text(bookmarkSection(line)));
  const ShortString words = bookmarkWords(line, 40);
  if (!label.empty() && words.length > 0) label += ": ";
  label += text(words);
  return label;
}

// Writes the record, joined with what another copy of the book saved since this one
// last read or wrote it. False with why when it cannot be kept.
bool saveMemory(std::string& why) {
  std::string text;
  MemoryRecord onDisk;
  const MemoryRecord record =
      loadRecord(memory.name, text) &&
              readRecord(text, memory.current.identity, state.lineCount, onDisk)
          ? mergedRecord(memory.base, memory.current, onDisk)
          : memory.current;
  if (!saveRecord(memory.name, recordText(record, fileLabel), why)) return false;
  memory.base = record;
  memory.current = record;
  return true;
}

void dropHistory(unsigned index) {
  for (unsigned i = index; i + 1 < memory.historyCount; ++i)
    memory.history[i] = memory.history[i + 1];
  --memory.historyCount;
  if (index == 0) memory.oldestPinned = false;
}

} // namespace

ShortString bookmarkSection(std::uint16_t line) {
  const std::uint8_t item = menuItemOfLine(line);
  if (item == 0) return ShortString{};
  ShortString name = makeString(menuItem(*state.header, item).text());
  while (name.length > 0 && name.chars[name.length - 1] == ' ') --name.length;
  return name;
}

ShortString bookmarkWords(std::uint16_t line, unsigned width) {
  ShortString expanded;
  const bool raw = state.rawLine; // belongs to the line being drawn, not to this one
  expandLine(line, expanded, false);
  state.rawLine = raw;
  unsigned start = 0;
  while (start < expanded.length && expanded.chars[start] == ' ') ++start;
  ShortString words = makeString(text(expanded).substr(start), width);
  // Cut at a word's end rather than inside one, where a blank allows it.
  if (expanded.length - start > width) {
    unsigned end = words.length;
    while (end > 0 && words.chars[end - 1] != ' ') --end;
    if (end > 0) words.length = static_cast<std::uint8_t>(end);
  }
  while (words.length > 0 && words.chars[words.length - 1] == ' ') --words.length;
  return words;
}

void memoryStart() {
  memory = BookMemory{};
  memory.keeping = machineConfig().keepState;
  const std::uint64_t identity = bookIdentity(*state.header, *state.textBlock);
  const std::string name = recordName(identity);
  std::memcpy(memory.name, name.c_str(), sizeof memory.name);
  memory.base.identity = identity;
  std::string text;
  MemoryRecord kept;
  if (memory.keeping && loadRecord(memory.name, text) &&
      readRecord(text, identity, state.lineCount, kept))
    memory.base = kept;
  memory.current = memory.base;
  if (memory.base.left.line != 0) {
    memory.history[0] = memory.base.left;
    memory.historyCount = 1;
    memory.oldestPinned = true;
  }
  memory.opening = Place{1, 0};
  addExitHandler(keepMemory);
}

bool placeLeftLastTime(Place& place) {
  place = memory.base.left;
  if (place.line == 0) return false;
  memory.opening = place;
  return true;
}

Place currentPlace() {
  return Place{state.topLine, state.hScroll};
}

void goToPlace(const Place& place) {
  std::uint16_t line = place.line;
  if (line > state.lineCount) line = state.lineCount;
  if (line == 0) line = 1;
  state.topLine = line;
  state.linesAbove = static_cast<std::uint16_t>(line - 1);
  state.hScroll = place.column > HighestColumn ? HighestColumn : place.column;
  redrawPage();
}

void noteJump(const Place& before) {
  if (before == currentPlace()) return;
  if (memory.historyCount > 0 && memory.history[memory.historyCount - 1] == before) return;
  if (memory.historyCount == HistoryPlaces) dropHistory(memory.oldestPinned ? 1 : 0);
  memory.history[memory.historyCount++] = before;
}

void goBack() {
  const Place here = currentPlace();
  while (memory.historyCount > 0 && memory.history[memory.historyCount - 1] == here)
    dropHistory(memory.historyCount - 1u);
  if (memory.historyCount == 0) return;
  const Place back = memory.history[memory.historyCount - 1];
  dropHistory(memory.historyCount - 1u);
  goToPlace(back);
}

void noteView() {
  if (!(currentPlace() == memory.opening)) memory.moved = true;
}

bool addBookmark(std::uint16_t line) {
  return addMark(memory.current, line);
}

void removeBookmark(unsigned index) {
  removeMark(memory.current, index);
}

void keepBookmarks() {
  if (!memory.keeping || sameMarks(memory.current, memory.base)) return;
  std::string why;
  if (saveMemory(why) || memory.told) return;
  memory.told = true;
  showMessageWaitEsc(makeString(NotKept + why));
}

void keepMemory() {
  if (!memory.keeping) return;
  if (memory.moved) memory.current.left = currentPlace();
  if (memory.current.left == memory.base.left && sameMarks(memory.current, memory.base)) return;
  std::string why;
  saveMemory(why); // the screen is being given back: nobody is there to tell
}
