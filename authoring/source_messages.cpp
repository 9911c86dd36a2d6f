// Where a fault is and how it is told: source places in characters, errors and
// warnings, the stand-in and strikethrough counts, --strict, and the one limit checked
// on finished lines (255 characters a line).
#include "authoring/source_reader.h"

#include <algorithm>
#include <cstdio>

#include "authoring/book_format.h"
#include "authoring/char_substitution.h"

// Faults gather in the reader as they are found: error() and warn() turn a byte column into a
// character column at once and store the message, while noted() only counts by kind. Near the end,
// reportWarnings turns the counted kinds into messages, sorts the warnings by place and hands them
// to the book or, with strict, to the errors. checkLineWidths adds an error for a finished line
// that is too wide. reportedErrors copies what is stored at that moment, so it has to come after
// both to include their errors, and formatSourceError then words each one for display.
std::string hexCodePoint(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

int SourceReader::charColumn(int line, int byteColumn) const {
  // With no such source line there is no text to count in, so the byte column goes back unchanged.
  if (line < 1 || line > static_cast<int>(lines.size()) || byteColumn < 1) return byteColumn;
  const std::string_view l = lines[static_cast<std::size_t>(line - 1)];
  int col = 1;
  // Counts the bytes before byteColumn that do not continue a UTF-8 character (10xxxxxx). In a
  // line that starts with a two-byte letter, byte column 3 gives character column 2. A column past
  // the end stops one after the last character.
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(byteColumn) && i < l.size(); ++i)
    if ((static_cast<std::uint8_t>(l[i]) & 0xC0) != 0x80) ++col;
  return col;
}

void SourceReader::error(int line, int byteColumn, std::string message) {
  if (errors.size() >= MaxErrors) {
    ++moreErrors;
    return;
  }
  // Column 0 stands for "no column", which formatSourceError leaves out.
  errors.push_back({line, byteColumn > 0 ? charColumn(line, byteColumn) : 0, std::move(message)});
}

std::vector<SourceError> SourceReader::reportedErrors() const {
  std::vector<SourceError> all = errors;
  if (moreErrors > 0)
    all.push_back({0, 0,
                   "and " + std::to_string(moreErrors) + " more errors (the first " +
                       std::to_string(MaxErrors) + " are shown)"});
  return all;
}

void SourceReader::warn(int line, int byteColumn, std::string message) {
  warnings.push_back(
      {line, byteColumn > 0 ? charColumn(line, byteColumn) : 0, std::move(message), true});
}

// The view points into lines and holds only while that line is neither changed nor moved.
std::string_view SourceReader::sourceLine(int line) const {
  return line >= 1 && line <= static_cast<int>(lines.size())
             ? std::string_view(lines[static_cast<std::size_t>(line - 1)])
             : std::string_view();
}

// The source line of a parsed node from its byte column on.
std::string_view SourceReader::sourceFrom(int line, int byteColumn) const {
  const std::string_view l = sourceLine(line);
  return byteColumn >= 1 && static_cast<std::size_t>(byteColumn) <= l.size()
             ? l.substr(static_cast<std::size_t>(byteColumn - 1))
             : std::string_view();
}

void SourceReader::noted(const char* what, int line, int byteColumn) {
  // A kind is told apart by the text of its warning. Its place stays that of the first call; later
  // ones only raise the count.
  for (Substitution& k : markupKinds)
    if (k.standIn == what) {
      ++k.count;
      return;
    }
  markupKinds.push_back({0, what, 1, line, byteColumn});
}

std::string formatSourceError(const std::string& file, const SourceError& e) {
  if (e.line <= 0) return file + (e.warning ? ": warning: " : ": ") + e.message;
  std::string s = file + ":" + std::to_string(e.line);
  if (e.column > 0) s += ":" + std::to_string(e.column);
  return s + (e.warning ? ": warning: " : ": ") + e.message;
}

namespace {

std::size_t expandedWidth(const std::string& text) {
  std::size_t n = 0;
  // A tab counts as 8 wherever it stands, not up to the next tab stop: "a", tab, "b" is 10 wide.
  for (const char c : text) n += static_cast<std::uint8_t>(c) == TabCode ? 8 : 1;
  return n;
}

// The substitution warnings, in the order of their first places; with --strict they
// are errors.
void reportSubstitutions(SourceReader& r, bool strict) {
  std::vector<Substitution> kinds = r.substitutions;
  // The order matters most with strict, as errors are not sorted afterwards, while warnings are
  // sorted again in reportWarnings.
  std::stable_sort(kinds.begin(), kinds.end(), [](const Substitution& a, const Substitution& b) {
    return a.line != b.line ? a.line < b.line : a.byteColumn < b.byteColumn;
  });
  for (const Substitution& k : kinds) {
    const std::string what = std::to_string(k.count) + " \xC3\x97 " + describeCharacter(k.cp) + " ";
    if (strict)
      r.error(k.line, k.byteColumn,
              what + "has no code in code page 437 (without --strict: " + standInWords(k.standIn) +
                  ")");
    else
      r.warn(k.line, k.byteColumn, what + standInWords(k.standIn));
  }
}

} // namespace

void reportWarnings(SourceReader& r, SourceBook& book, bool strict) {
  reportSubstitutions(r, strict);
  if (r.struck.count > 0)
    r.warn(r.struck.line, r.struck.byteColumn,
           std::to_string(r.struck.count) +
               " \xC3\x97 struck-out text (~~...~~) shown as plain text: the reader has no "
               "strikethrough");
  // A character with no stand-in is an error, each kind once.
  for (const Substitution& k : r.refusedKinds)
    r.error(k.line, k.byteColumn,
            (k.count == 1        ? describeCharacter(k.cp)
             : k.standIn.empty() ? std::to_string(k.count) + " \xC3\x97 " + describeCharacter(k.cp)
                                 : std::to_string(k.count) + " \xC3\x97 " + k.standIn +
                                       " (the first " + describeCharacter(k.cp) + ")") +
                NoStandInHint);
  for (const Substitution& k : r.markupKinds)
    r.warn(k.line, k.byteColumn, std::to_string(k.count) + " \xC3\x97 " + k.standIn);
  // Sorted only once every kind has been added, so the counted warnings fall among those stored
  // during reading.
  std::stable_sort(r.warnings.begin(), r.warnings.end(),
                   [](const SourceError& a, const SourceError& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  if (strict) {
    for (SourceError w : r.warnings) {
      w.warning = false;
      w.message += " (an error with --strict)";
      // Stored directly and not through error(), because the column is already in characters and
      // would be converted a second time.
      r.errors.push_back(w);
    }
  } else {
    book.warnings = r.warnings;
  }
}

void checkLineWidths(SourceReader& r) {
  for (const OutLine& l : r.out) {
    const std::size_t w = expandedWidth(l.text);
    // 250 characters of which one is a tab make 257, reported as 2 more than the 255 allowed.
    if (w > MaxLineChars)
      r.error(l.line, l.column > 0 ? l.column : 1,
              "this makes a book line of " + std::to_string(w) +
                  " characters once expanded (tabs as 8), " + std::to_string(w - MaxLineChars) +
                  " more than the " + std::to_string(MaxLineChars) + " a line holds");
  }
}
