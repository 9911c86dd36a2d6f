// The memory record's text format and the merge of two readers' records.
#include "reader/memory_record.h"

#include <cstdio>

namespace {

constexpr std::string_view VersionLine = "octavo-state 1";
constexpr std::size_t MaxLabelChars = 60;

// The next line of text without its line feed; false at the end or for a last line
// without one (a record cut short).
bool nextLine(std::string_view& text, std::string_view& line) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

// A word of line up to the next blank (or the end), taken off line.
std::string_view word(std::string_view& line) {
  const std::size_t end = line.find(' ');
  const std::string_view w = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return w;
}

// Decimal digits only, one to five, value at most limit.
bool number(std::string_view w, unsigned limit, unsigned& value) {
  if (w.empty() || w.size() > 5) return false;
  value = 0;
  for (const char c : w) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= limit;
}

std::string asciiLabel(const std::string& text) {
  std::string out;
  for (const char c : text.substr(0, MaxLabelChars)) out += c >= ' ' && c <= '~' ? c : '?';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct LineReading {
  std::uint16_t lineCount;
  bool sawLeft;
  MemoryRecord& record;
};

bool readLeft(std::string_view rest, LineReading& r) {
  unsigned line = 0, column = 0;
  if (r.sawLeft || !number(word(rest), r.lineCount, line) || line == 0 ||
      !number(word(rest), HighestColumn, column) || !rest.empty())
    return false;
  r.sawLeft = true;
  r.record.left = {static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(column)};
  return true;
}

bool readMark(std::string_view rest, LineReading& r) {
  unsigned line = 0;
  unsigned at = 0;
  if (!number(word(rest), r.lineCount, line) || line == 0) return false;
  // The words after the number are for people; the book has them.
  const auto n = static_cast<std::uint16_t>(line);
  if (findMark(r.record, n, at)) return false; // the same line twice is not ours
  return addMark(r.record, n);
}

struct Keyword {
  std::string_view name;
  bool (*read)(std::string_view rest, LineReading& r);
};
constexpr Keyword Keywords[] = {{"left", readLeft}, {"mark", readMark}};

bool readLine(std::string_view line, LineReading& r) {
  const std::string_view name = word(line);
  for (const Keyword& k : Keywords)
    if (k.name == name) return k.read(line, r);
  return false;
}

} // namespace

std::string recordName(std::uint64_t identity) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(identity));
  return hex;
}

std::string recordText(const MemoryRecord& record, std::string (*label)(std::uint16_t line)) {
  std::string text(VersionLine);
  text += "\nbook " + recordName(record.identity) + "\n";
  if (record.left.line != 0)
    text += "left " + std::to_string(record.left.line) + " " + std::to_string(record.left.column) +
            "\n";
  for (unsigned i = 0; i < record.markCount; ++i) {
    text += "mark " + std::to_string(record.marks[i]);
    const std::string words = label ? asciiLabel(label(record.marks[i])) : std::string();
    if (!words.empty()) text += " " + words;
    text += "\n";
  }
  return text;
}

bool readRecord(std::string_view text, std::uint64_t identity, std::uint16_t lineCount,
                MemoryRecord& record) {
  record = MemoryRecord{};
  record.identity = identity;
  std::string_view line;
  if (!nextLine(text, line) || line != VersionLine || !nextLine(text, line) ||
      line != "book " + recordName(identity)) {
    record = MemoryRecord{};
    return false;
  }
  LineReading reading{lineCount, false, record};
  while (!text.empty())
    if (!nextLine(text, line) || !readLine(line, reading)) {
      record = MemoryRecord{};
      return false;
    }
  return true;
}

bool findMark(const MemoryRecord& record, std::uint16_t line, unsigned& index) {
  index = 0;
  while (index < record.markCount && record.marks[index] < line) ++index;
  return index < record.markCount && record.marks[index] == line;
}

bool addMark(MemoryRecord& record, std::uint16_t line) {
  unsigned at = 0;
  if (findMark(record, line, at)) return true;
  if (record.markCount >= MaxBookmarks) return false;
  for (unsigned i = record.markCount; i > at; --i) record.marks[i] = record.marks[i - 1];
  record.marks[at] = line;
  ++record.markCount;
  return true;
}

void removeMark(MemoryRecord& record, unsigned index) {
  if (index >= record.markCount) return;
  for (unsigned i = index; i + 1 < record.markCount; ++i) record.marks[i] = record.marks[i + 1];
  --record.markCount;
}

bool sameMarks(const MemoryRecord& a, const MemoryRecord& b) {
  if (a.markCount != b.markCount) return false;
  for (unsigned i = 0; i < a.markCount; ++i)
    if (a.marks[i] != b.marks[i]) return false;
  return true;
}

MemoryRecord mergedRecord(const MemoryRecord& base, const MemoryRecord& mine,
                          const MemoryRecord& onDisk) {
  // A bookmark neither reader had at this one's start stays when either added it; one
  // that was there stays only while both still hold it (either may have removed it).
  unsigned at = 0;
  const auto stays = [&](std::uint16_t line) {
    const bool inMine = findMark(mine, line, at), inDisk = findMark(onDisk, line, at);
    return findMark(base, line, at) ? inMine && inDisk : inMine || inDisk;
  };
  MemoryRecord out = mine;
  out.markCount = 0;
  for (unsigned i = 0; i < mine.markCount; ++i)
    if (stays(mine.marks[i])) addMark(out, mine.marks[i]);
  for (unsigned i = 0; i < onDisk.markCount; ++i)
    if (stays(onDisk.marks[i])) addMark(out, onDisk.marks[i]); // full: theirs give way
  return out;
}
