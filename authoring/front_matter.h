// The front matter of a book source: the YAML block between the "---" lines read into
// the book's title, title lines, Info lines and settings, each fault at its place.
#pragma once

#include <cstddef>

#include "authoring/source_reader.h"

// Reads the front matter, source lines 2 to closing (0-based index of the closing
// "---"), into book.spec and book.width; faults go to r.
void readFrontMatter(SourceReader& r, std::size_t closing, SourceBook& book);
