// ReaderState: the reader's single global record. Every part of the reader reads and
// writes its fields by name. The console's current attribute, consoleAttr, belongs to
// the console (platform/console.h) and is used by that name.
#pragma once

#include <cstdint>

#include "book/book_header.h"
#include "book/text_block.h"
#include "toolkit/short_string.h"

constexpr unsigned ExportBufferSize = 1024;
constexpr unsigned PrinterCodeSlots = 7;

struct ReaderState {
  bool repeatingSearch;       // true only while a Repeat search runs
  bool ioFailed;              // a write of the exported line or printout failed
  BookHeader* header;         // the book header block
  TextBlock* textBlock;       // the book text block
  std::uint8_t screenRows;    // rows 1 and screenRows are the status lines
  std::uint16_t rangeFirst;   // range for search, export and print
  std::uint16_t rangeLast;
  std::uint16_t lastMatchLine; // the line after the last matched line
  std::uint16_t searchLine;    // next line a search tests
  std::uint16_t lineCount;
  ShortString marginText;     // leftMargin blanks (at most 80)
  ShortString lineBuffer;     // the expanded line of search, export and print
  std::uint16_t linesAbove;   // always topLine - 1
  std::uint8_t hScroll;       // horizontal scroll, 0 to 193
  std::uint8_t startAttr;     // console attribute at start-up, restored at the end
  std::uint16_t pageNumber;
  std::int16_t pageLength;
  std::uint8_t escaped;       // 27 after Esc; after a text entry, the key that ended it
  std::uint8_t exportBuffer[ExportBufferSize];
  std::uint8_t promptAttr;
  std::uint8_t currentAttr;   // attribute in force while a line or a range question is drawn
  ShortString exportFileName; // at most 80
  bool laserPrinter;
  std::uint8_t menuItemWidth;
  bool globalSearch;
  std::uint8_t matchAttr;
  std::uint8_t lastKey;       // key last read by the command loop, upper-cased
  ShortString searchTyped;    // at most 80; empty means no search yet
  std::uint16_t topLine;      // book line shown on screen row 2
  std::uint8_t menuChoice;    // 1-based
  std::uint8_t displayKind;   // 1 monochrome, 2 colour without EGA/VGA, 3 EGA or VGA
  std::uint8_t choiceKey;     // key last read by a choice prompt or the contents menu
  std::uint8_t normalAttr;
  std::uint8_t emphasisAttr;
  std::uint8_t statusAttr;
  ShortString printerCodes[PrinterCodeSlots]; // slots 1 to 7 at indices 0 to 6
  ShortString searchKey;      // searchTyped upper-cased
  bool rawLine;               // the line being expanded or drawn is a raw line
};

extern ReaderState state;

// Display kinds.
constexpr std::uint8_t MonochromeDisplay = 1;
constexpr std::uint8_t ColourDisplay = 2;
constexpr std::uint8_t EgaVgaDisplay = 3;

// Keys the reader names.
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t KeyBackspace = 8;
