// The rules a book image must keep: every value of the header and text blocks that the
// reader relies on and does not check itself. The reader applies them to its own image
// at start-up; the authoring tool's check names each finding with its place.
#pragma once

#include <cstdint>

#include "book/book_header.h"
#include "book/text_block.h"

// What a finding says.
enum class BlockRule : std::uint8_t {
  MarginTooWide,      // value: the margin
  StringTooLong,      // value: its length; limit: what it holds
  CountTooHigh,       // value: the count; limit: the slots
  MenuSchemeZero,     //
  ItemsNotSections,   // value: menu items; limit: sections
  OffsetOutside,      // value: the offset
  LineUnended,        // value: the offset
  LineTooLong,        // value: the offset; limit: the expanded length
  SectionOutside,     // value: the line; limit: the line count
  SectionNotAfter,    // value: the line; limit: the previous section's line
  LinesNotBackToBack, //
  NoMarkLine,         // value: the section's first line
};

// The header field a finding is about (textLine: a line's bytes in the text block).
enum class BlockField : std::uint8_t {
  leftMargin,
  title,
  titleLineCount,
  titleLines,
  menuScheme,
  menuItemCount,
  menuItems,
  sectionCount,
  infoLineCount,
  infoLines,
  lineCount,
  lineOffsets,
  sectionStarts,
  textLine,
};

struct ImageFinding {
  BlockRule rule;
  BlockField field;
  std::uint16_t index;  // 1-based entry of a table field, or the line of textLine; else 0
  std::uint32_t offset; // the header byte of the field's entry, or the text byte of textLine
  std::uint32_t value;
  std::uint32_t limit;
};

// How bad a finding is. Damage: the reader could read outside its blocks or show
// wrong things, and refuses the book. OutsideFormat: no book is made so, but the
// reader has its own answer (menu scheme 0 in the colours of scheme 1, title and
// Info lines beyond their slots not read). Note: not how books are made, but sound.
enum class BlockSeverity : std::uint8_t { Damage, OutsideFormat, Note };
BlockSeverity severityOf(const ImageFinding& finding);

// Called for each finding, faults and notes in the order of the blocks; returns false
// to stop the check.
using ImageFindingSink = bool (*)(const ImageFinding& finding, void* context);

// Checks the two blocks: counts within their slots, strings within their lengths,
// line offsets inside the text block at lines ended by byte 13, lines expanding to at
// most 255 characters, section starts ascending inside the book, as many menu items
// as sections.
void checkBookImage(const BookHeader& header, const TextBlock& text, ImageFindingSink sink,
                    void* context);

// Whether the reader can show the blocks: no finding of Damage (stops at the first).
bool bookImageSound(const BookHeader& header, const TextBlock& text);
