// The invariants of the two book blocks: counts within their slots, strings within
// their lengths, line offsets inside the text block at lines ended by byte 13, section
// starts in ascending order inside the book, menu items matching sections, lines
// expanding to at most 255 characters.
#include "authoring/book_check.h"

#include <cstddef>

#include "authoring/book_lines.h"
#include "book/book_header.h"
#include "book/text_block.h"

namespace {

std::string headerPlace(std::size_t offset, const std::string& field) {
  return "header byte " + std::to_string(offset) + " (" + field + ")";
}

template <std::size_t N>
void checkString(const BookString<N>& s, std::size_t offset, const std::string& field,
                 BlockReport& r) {
  if (s.length > N)
    r.faults.push_back({headerPlace(offset, field), "length " + std::to_string(s.length) +
                                                        " is more than the " + std::to_string(N) +
                                                        " it holds"});
}

void checkCount(unsigned value, unsigned limit, std::size_t offset, const std::string& field,
                BlockReport& r) {
  if (value > limit)
    r.faults.push_back({headerPlace(offset, field), std::to_string(value) + " is more than the " +
                                                        std::to_string(limit) + " slots"});
}

} // namespace

BlockReport checkBlocks(const BookBlocks& blocks) {
  BlockReport r;
  if (blocks.header.size() != HeaderBlockSize) {
    r.faults.push_back(
        {"header block", std::to_string(blocks.header.size()) + " bytes; a header block is 36946"});
    return r;
  }
  if (blocks.text.size() != TextBlockSize) {
    r.faults.push_back(
        {"text block", std::to_string(blocks.text.size()) + " bytes; a text block is 64512"});
    return r;
  }
  const BookHeader& h = headerOf(blocks);
  if (h.leftMargin > MaxLeftMargin)
    r.faults.push_back({headerPlace(offsetof(BookHeader, leftMargin), "leftMargin"),
                        std::to_string(h.leftMargin) + " is more than 80"});
  checkString(h.title, offsetof(BookHeader, title), "title", r);
  checkCount(h.titleLineCount, MaxTitleLines, offsetof(BookHeader, titleLineCount),
             "titleLineCount", r);
  for (unsigned k = 1; k <= MaxTitleLines && k <= h.titleLineCount; ++k)
    checkString(titleLine(h, k), 41 * k - 6, "titleLines[" + std::to_string(k) + "]", r);
  if (h.menuScheme == 0)
    r.faults.push_back({headerPlace(offsetof(BookHeader, menuScheme), "menuScheme"),
                        "0 is not a menu scheme (1 to 3; above 3 acts as 1)"});
  checkCount(h.menuItemCount, MaxMenuItems, offsetof(BookHeader, menuItemCount), "menuItemCount",
             r);
  for (unsigned k = 1; k <= MaxMenuItems && k <= h.menuItemCount; ++k)
    checkString(menuItem(h, k), 41 * k + 119, "menuItems[" + std::to_string(k) + "]", r);
  if (h.menuItemCount != h.sectionCount)
    r.faults.push_back({headerPlace(offsetof(BookHeader, menuItemCount), "menuItemCount"),
                        std::to_string(h.menuItemCount) + " menu items but sectionCount is " +
                            std::to_string(h.sectionCount) + "; they must be equal"});
  checkCount(h.sectionCount, MaxSections, offsetof(BookHeader, sectionCount), "sectionCount", r);
  checkCount(h.infoLineCount, MaxInfoLines, offsetof(BookHeader, infoLineCount), "infoLineCount",
             r);
  for (unsigned k = 1; k <= MaxInfoLines && k <= h.infoLineCount; ++k)
    checkString(infoLine(h, k), 59 * k + 36296, "infoLines[" + std::to_string(k) + "]", r);

  const unsigned lines = h.lineCount.value();
  checkCount(lines, MaxLines, offsetof(BookHeader, lineCount), "lineCount", r);
  const bool dictionary = h.dictionaryUsed != 0;
  std::size_t expectedOffset = 0;
  bool backToBack = true;
  for (unsigned n = 1; n <= lines && n <= MaxLines; ++n) {
    const std::size_t at = 2470 + 2 * n;
    const std::string field = "lineOffsets[" + std::to_string(n) + "]";
    const unsigned offset = lineOffset(h, n);
    if (offset >= TextBlockSize) {
      r.faults.push_back({headerPlace(at, field),
                          std::to_string(offset) + " is outside the text block (below 64512)"});
      backToBack = false;
      continue;
    }
    std::string bytes;
    if (!storedLine(blocks, n, bytes)) {
      r.faults.push_back({headerPlace(at, field),
                          "line " + std::to_string(n) + " at text byte " + std::to_string(offset) +
                              " has no byte 13 before the end of the text block"});
      backToBack = false;
      continue;
    }
    const std::string text = expandStored(bytes, dictionary, true);
    if (text.size() > 255)
      r.faults.push_back(
          {"text byte " + std::to_string(offset) + " (line " + std::to_string(n) + ")",
           "expands to " + std::to_string(text.size()) + " characters; at most 255"});
    if (offset != expectedOffset) backToBack = false;
    expectedOffset = offset + bytes.size() + 1;
  }
  if (!backToBack && lines <= MaxLines)
    r.notes.push_back(
        {"header byte 2472 (lineOffsets)", "the lines are not stored back to back from offset 0"});

  unsigned previous = 0;
  for (unsigned k = 1; k <= h.sectionCount && k <= MaxSections; ++k) {
    const std::size_t at = 36071 + 2 * k;
    const std::string field = "sectionStarts[" + std::to_string(k) + "]";
    const unsigned first = sectionStart(h, k);
    if (first < 1 || first > lines)
      r.faults.push_back({headerPlace(at, field), "line " + std::to_string(first) +
                                                      " is outside the book (1 to " +
                                                      std::to_string(lines) + ")"});
    else if (first <= previous)
      r.faults.push_back({headerPlace(at, field), "line " + std::to_string(first) +
                                                      " does not come after the start of section " +
                                                      std::to_string(k - 1) + " (line " +
                                                      std::to_string(previous) + ")"});
    else {
      std::string bytes;
      if (first < 2 || first - 1 > MaxLines || !storedLine(blocks, first - 1, bytes) ||
          expandStored(bytes, dictionary, true).rfind("~", 0) != 0)
        r.notes.push_back({headerPlace(at, field), "the line before section " + std::to_string(k) +
                                                       " (line " + std::to_string(first - 1) +
                                                       ") is not a mark line beginning with ~"});
    }
    if (first > previous) previous = first;
  }
  return r;
}
