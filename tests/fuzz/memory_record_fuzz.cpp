// Fuzz target: the memory record's reader on any text, as a state file damaged in any
// way (cut short, another program's, random bytes) gives it.
//
// Input: two bytes, the book's line count (low byte first), then the text.
//
// Checked: a text that is read gives a record within the book (bookmarks ascending,
// no two alike, at most twenty, every line and the place left from 1 to the line count,
// the column at most 193); that record written out reads back the same; and the merge
// of it with another reader's keeps those rules. A text that is not read leaves the
// record empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader/memory_record.h"

namespace {

constexpr std::uint64_t Identity = 0x3f2a9c0d11e4b7a6u;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "memory record: %s\n", what);
  std::abort();
}

void checkWithin(const MemoryRecord& r, std::uint16_t lineCount) {
  if (r.markCount > MaxBookmarks) broken("more than twenty bookmarks");
  for (unsigned i = 0; i < r.markCount; ++i) {
    if (r.marks[i] == 0 || r.marks[i] > lineCount) broken("a bookmark outside the book");
    if (i > 0 && r.marks[i] <= r.marks[i - 1]) broken("bookmarks out of order or twice");
  }
  if (r.left.line > lineCount) broken("the place left outside the book");
  if (r.left.column > HighestColumn) broken("the place left past the sideways limit");
}

bool same(const MemoryRecord& a, const MemoryRecord& b) {
  return a.identity == b.identity && a.left == b.left && sameMarks(a, b);
}

std::string label(std::uint16_t line) {
  return line % 2 ? "\x01odd\n line\xff" : "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto lineCount = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  MemoryRecord r;
  if (!readRecord(text, Identity, lineCount, r)) {
    if (r.markCount != 0 || r.left.line != 0) broken("a refused text left a record behind");
    return 0;
  }
  checkWithin(r, lineCount);
  MemoryRecord back;
  if (!readRecord(recordText(r, label), Identity, lineCount, back) || !same(r, back))
    broken("the record written out does not read back the same");
  MemoryRecord other;
  other.identity = Identity;
  for (unsigned i = 0; i + 1 < r.markCount; i += 2) addMark(other, r.marks[i]);
  if (lineCount > 0) addMark(other, lineCount);
  checkWithin(mergedRecord(other, r, other), lineCount);
  checkWithin(mergedRecord(MemoryRecord{}, other, r), lineCount);
  return 0;
}
