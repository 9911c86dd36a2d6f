// A book's identity: a hash of its two blocks exactly as they were built, so that a
// copy or a renamed book is the same book, and a book rebuilt with other text (or
// other Info lines, colours, menu) is another.
#pragma once

#include <cstdint>

#include "book/book_header.h"
#include "book/text_block.h"

// A 64-bit hash (FNV-1a by eight-byte words, then mixed) of the header block followed
// by the text block. Taken before the reader changes the header in memory (menu items,
// schemes).
std::uint64_t bookIdentity(const BookHeader& header, const TextBlock& text);
