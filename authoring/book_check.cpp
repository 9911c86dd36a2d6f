// The findings of the book image's rules (book/book_check.h) as the tool reports them:
// the place in the blocks and a message.
#include "authoring/book_check.h"

#include <iterator>

#include "authoring/book_lines.h"
#include "book/book_check.h"

namespace {

// Field names as the header's layout names them, by BlockField.
constexpr const char* FieldNames[] = {
    "leftMargin",    "title",       "titleLineCount", "titleLines",    "menuScheme",
    "menuItemCount", "menuItems",   "sectionCount",   "infoLineCount", "infoLines",
    "lineCount",     "lineOffsets", "sectionStarts",  "textLine",
};
// Holds the table to one name per BlockField up to textLine, which must stay the last. It checks
// the number only, so a new name must also be put in the right position.
static_assert(std::size(FieldNames) == static_cast<std::size_t>(BlockField::textLine) + 1);

std::string n(unsigned v) {
  return std::to_string(v);
}

// Elements are numbered from 1 and index 0 means a field without elements: titleLines with index 2
// reads "titleLines[2]", while leftMargin stands alone.
std::string placeOf(const ImageFinding& f) {
  if (f.field == BlockField::textLine)
    return "text byte " + n(f.offset) + " (line " + n(f.index) + ")";
  std::string field = FieldNames[static_cast<std::size_t>(f.field)];
  if (f.index != 0) field += "[" + n(f.index) + "]";
  return "header byte " + n(f.offset) + " (" + field + ")";
}

// What value and limit mean depends on the rule, so each case must be read with the rule that
// fills them.
std::string messageOf(const ImageFinding& f) {
  switch (f.rule) {
  case BlockRule::MarginTooWide:
    return n(f.value) + " is more than " + n(f.limit);
  case BlockRule::StringTooLong:
    return "length " + n(f.value) + " is more than the " + n(f.limit) + " it holds";
  case BlockRule::CountTooHigh:
    return n(f.value) + " is more than the " + n(f.limit) + " slots";
  case BlockRule::MenuSchemeZero:
    return "0 is not a menu scheme (1 to 3; above 3 acts as 1)";
  case BlockRule::ItemsNotSections:
    // Here limit carries the section count, not an upper bound.
    return n(f.value) + " menu items but sectionCount is " + n(f.limit) + "; they must be equal";
  case BlockRule::OffsetOutside:
    return n(f.value) + " is outside the text block (below " + n(TextBlockSize) + ")";
  case BlockRule::LineUnended:
    return "line " + n(f.index) + " at text byte " + n(f.value) +
           " has no byte 13 before the end of the text block";
  case BlockRule::LineTooLong:
    // Here limit carries the length the line reached: 260 gives "expands to 260 characters; at
    // most 255".
    return "expands to " + n(f.limit) + " characters; at most 255";
  case BlockRule::SectionOutside:
    return "line " + n(f.value) + " is outside the book (1 to " + n(f.limit) + ")";
  case BlockRule::SectionNotAfter:
    return "line " + n(f.value) + " does not come after the start of section " + n(f.index - 1u) +
           " (line " + n(f.limit) + ")";
  case BlockRule::LinesNotBackToBack:
    return "the lines are not stored back to back from offset 0";
  case BlockRule::NoMarkLine:
    return "the line before section " + n(f.index) + " (line " + n(f.value - 1u) +
           ") is not a mark line beginning with ~";
  }
  return "unknown finding";
}

// The context is the report that checkBlocks passes in. Anything not rated a Note goes to the
// faults.
bool collect(const ImageFinding& f, void* context) {
  BlockReport& r = *static_cast<BlockReport*>(context);
  (severityOf(f) == BlockSeverity::Note ? r.notes : r.faults).push_back({placeOf(f), messageOf(f)});
  return true;
}

} // namespace

BlockReport checkBlocks(const BookBlocks& blocks) {
  BlockReport r;
  // Both sizes must be settled before the blocks are viewed as header and text structures below,
  // since a shorter vector would be read past its end. That is why each wrong size returns at
  // once.
  if (blocks.header.size() != HeaderBlockSize) {
    r.faults.push_back({"header block", std::to_string(blocks.header.size()) +
                                            " bytes; a header block is " + n(HeaderBlockSize)});
    return r;
  }
  if (blocks.text.size() != TextBlockSize) {
    r.faults.push_back({"text block", std::to_string(blocks.text.size()) +
                                          " bytes; a text block is " + n(TextBlockSize)});
    return r;
  }
  checkBookImage(headerOf(blocks), *reinterpret_cast<const TextBlock*>(blocks.text.data()), collect,
                 &r);
  return r;
}
