// A book taken back out of its blocks as text: its header fields as a YAML block,
// then every line expanded, the format codes shown as the source's markup.
#pragma once

#include <string>
#include <string_view>

#include "authoring/book_blocks.h"

// PC characters as UTF-8; format codes as **, *, <u> and </u>; tabs kept.
std::string lineAsText(std::string_view expanded);

// "---", the header fields, "---", then one line of text per book line.
std::string extractBook(const BookBlocks& blocks);

// A book source that `octavo build` turns into exactly these blocks again: the header's
// settings as front matter (width 255, so that no line is wrapped anew), each section's
// mark line and bold heading as "# Heading", lines with emphasis as paragraph lines
// with their markup, every other line in a fenced block. False, with a message, when
// the blocks cannot be written so (they were not made from a book source, or a line
// reads differently as Markdown); the source is checked by building it.
bool extractSource(const BookBlocks& blocks, std::string& source, std::string& error);
