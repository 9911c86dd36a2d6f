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
