// The reader's memory of one book as a record: the place where the book was left and
// its bookmarks, and the record as the state store keeps it, a few lines of text:
//
//   octavo-state 1
//   book 3f2a9c0d11e4b7a6
//   left 1234 8
//   mark 17 Chapter 2: It was a dark and
//
// The version line first, the book's identity in hexadecimal, the top line and the
// sideways column where the book was left (at most one such line), then one line per
// bookmark in book order: its line number, then the section and first words of that
// line for people reading the file (the reader takes them from the book itself).
// Every line ends with a line feed. A text that does not read exactly so is not a
// record: the reader starts without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr unsigned MaxBookmarks = 20;
constexpr std::uint8_t HighestColumn = 193; // the sideways scroll's limit

// A place in the book: the top line of the page and the sideways column. Line 0 is no
// place at all.
struct Place {
  std::uint16_t line = 0;
  std::uint8_t column = 0;
};
inline bool operator==(const Place& a, const Place& b) {
  return a.line == b.line && a.column == b.column;
}

struct MemoryRecord {
  std::uint64_t identity = 0;
  Place left;                          // where the book was left; line 0: never
  std::uint8_t markCount = 0;          // 0 to MaxBookmarks
  std::uint16_t marks[MaxBookmarks]{}; // bookmarked lines, ascending, no two alike
};

// The record's name in the store: the identity as 16 hexadecimal digits.
std::string recordName(std::uint64_t identity);

// The record as text. label(line) gives a bookmark's words for the file; they are
// written in printable ASCII, anything else as "?".
std::string recordText(const MemoryRecord& record, std::string (*label)(std::uint16_t line));

// Reads text as the record of the book with this identity and lineCount: false, with
// record left empty, for any text that is not exactly such a record.
bool readRecord(std::string_view text, std::uint64_t identity, std::uint16_t lineCount,
                MemoryRecord& record);

// Whether line is a bookmark of record; the index where it is or would go.
bool findMark(const MemoryRecord& record, std::uint16_t line, unsigned& index);
// Adds line in book order (false when the record already holds MaxBookmarks marks;
// true, unchanged, when line is a bookmark already).
bool addMark(MemoryRecord& record, std::uint16_t line);
void removeMark(MemoryRecord& record, unsigned index);
bool sameMarks(const MemoryRecord& a, const MemoryRecord& b);

// Two copies of a book open at once: this reader's record (mine) joined with what
// another reader has saved (onDisk) since this one read base. A bookmark either reader
// added since base is kept, one either removed is gone. The place left is this
// reader's. Beyond MaxBookmarks the other reader's additions give way.
MemoryRecord mergedRecord(const MemoryRecord& base, const MemoryRecord& mine,
                          const MemoryRecord& onDisk);
