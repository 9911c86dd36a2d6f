// The web book: the reader page (the reader compiled to WebAssembly with the page that
// runs it, one HTML file) with a book's title and its two blocks written in.
#pragma once

#include <string>
#include <string_view>

#include "authoring/book_blocks.h"

// The reader page octavo carries; empty when octavo was built without it (no
// emscripten on the machine that built it).
std::string_view embeddedWebPage();

// The page of a book: readerPage with the title (as HTML) and the blocks (packed, in
// base64) put in place of its two markers. False, with a message, when readerPage is
// not a reader page.
bool makeWebPage(std::string_view readerPage, const BookBlocks& blocks, std::string& page,
                 std::string& error);
// The blocks back out of a page; false when it is not a web book.
bool readBlocksFromWebPage(std::string_view page, BookBlocks& blocks, std::string& error);
