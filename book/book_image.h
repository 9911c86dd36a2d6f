// Where the book lives in the program image: the header block and the text block,
// each behind a marker so that a tool can find the space in a built reader and
// write a book into it. Writable: the reader changes a few header bytes in memory.
#pragma once

#include "book/book_header.h"
#include "book/text_block.h"

constexpr std::size_t BookMarkerSize = 16;
constexpr char HeaderMarker[BookMarkerSize + 1] = "\x7fOCTAVO-HEADER\x01";
constexpr char TextMarker[BookMarkerSize + 1] = "\x7fOCTAVO-TEXT--\x01";

// The image as it lies in the program: a tool finds it as a header marker followed,
// exactly one header block later, by the text marker.
struct BookImage {
  char headerMarker[BookMarkerSize];
  BookHeader header;
  char textMarker[BookMarkerSize];
  TextBlock text;
};
static_assert(sizeof(BookImage) == 2 * BookMarkerSize + HeaderBlockSize + TextBlockSize);
constexpr std::size_t TextMarkerOffset = BookMarkerSize + HeaderBlockSize;

BookHeader& bookHeader();
TextBlock& bookText();
