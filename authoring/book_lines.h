// Reading a book's lines straight from its two blocks, for the tool: a line's stored
// bytes and its expanded text, without the reader's global state.
#pragma once

#include <string>
#include <string_view>

#include "authoring/book_blocks.h"
#include "book/book_header.h"

const BookHeader& headerOf(const BookBlocks& blocks);

// The stored bytes of line n (1-based) up to its byte 13; false when the line has no
// 13 before the text block's end (its bytes then run to the end).
bool storedLine(const BookBlocks& blocks, unsigned n, std::string& bytes);

// The expanded text of stored bytes: dictionary codes replaced by their entries, a raw
// line's mark dropped, format codes kept; tabs kept as byte 9 or made 8 blanks.
std::string expandStored(std::string_view stored, bool dictionaryUsed, bool tabsAsBlanks,
                         bool* raw = nullptr);
