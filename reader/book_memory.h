// What the reader remembers of a book besides its own state record: the place where
// the book was left last time, its bookmarks, and the way back (the places the reader
// stood before each jump). Read from the state store at start-up, written there when
// a bookmark changes and on every way out of the program.
#pragma once

#include <cstdint>

#include "reader/memory_record.h"
#include "toolkit/short_string.h"

constexpr unsigned HistoryPlaces = 16;

struct BookMemory {
  bool keeping;                 // the machine keeps state (OCTAVO_STATE is not off)
  char name[17];                // the record's name in the store
  MemoryRecord base;            // the record as last read or written
  MemoryRecord current;         // this reading's place left and bookmarks
  Place opening;                // where this reading opened
  bool moved;                   // the view has stood somewhere else since
  bool told;                    // the reader was told that nothing can be kept
  Place history[HistoryPlaces]; // oldest first
  std::uint8_t historyCount;
  bool oldestPinned; // history[0] is the place left last time: it stays oldest
};

extern BookMemory memory;

// Reads the book's record (before the header changes in memory) and sets up the way
// back, whose oldest place is the place left last time. Called by startReader.
void memoryStart();
// The place left last time, if there is one (for OCTAVO_RESUME=yes).
bool placeLeftLastTime(Place& place);

Place currentPlace();
// Shows the page at place (its line on the top row, its sideways column).
void goToPlace(const Place& place);
// A jump has moved the view from before: before goes on the way back.
void noteJump(const Place& before);
// Backspace: to the place before the last jump, further back when pressed again.
// Nothing happens when there is nowhere to go back to.
void goBack();
// After start-up and after every key: whether the view has left its opening place,
// so that a reading that only looked keeps the place left before.
void noteView();
// Bookmarks: adds line (false when the book has MaxBookmarks already), removes the
// index-th. keepBookmarks saves them; the first save that fails says so on the bottom
// line, once in a reading.
bool addBookmark(std::uint16_t line);
void removeBookmark(unsigned index);
void keepBookmarks();
// What a bookmark shows: the name of the section that holds line (without its filling
// blanks; empty in a book without a menu), and the line's first words, at most width
// characters, cut at a word's end where a blank allows.
ShortString bookmarkSection(std::uint16_t line);
ShortString bookmarkWords(std::uint16_t line, unsigned width);
// Writes the place left and the bookmarks, joined with what another copy of the book
// saved meanwhile. An exit handler: runs on every way out.
void keepMemory();
