// The book source: UTF-8 Markdown with a YAML front-matter block, turned into the
// lines, sections and options of a book (BookSpec), every fault reported with its
// line and column in the source. The format is described in authoring/README.md and
// in `octavo build --help` (book_format_help.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_blocks.h"

struct SourceError {
  int line = 0;   // 1-based line of the source file
  int column = 0; // 1-based, in characters; 0 when the fault has no one place
  std::string message;
  bool warning = false; // the book is made all the same
};

struct SourceOptions {
  bool strict = false; // warnings (stand-ins for characters, and the like) are errors
  // False: the book may be longer than one book holds (lines, bytes of text, sections),
  // to be split into volumes.
  bool oneVolume = true;
};

struct SourceBook {
  BookSpec spec;                 // lines as stored (dictionary codes, raw lines)
  std::vector<std::string> text; // each line as CP437 text with format codes, before storing
  std::vector<int> sourceLines;  // the source line each book line comes from
  std::vector<std::size_t> headingLines; // each section's heading, an index into text
  unsigned width = 76;
  std::vector<SourceError> warnings; // what the book shows otherwise than the source says
};

// Reads a whole source. False when it holds any fault; errors then lists them all
// (or the first ones, when a fault makes the rest meaningless). Warnings are in
// book.warnings, or among the errors with options.strict.
bool parseBookSource(std::string_view source, SourceBook& book, std::vector<SourceError>& errors,
                     const SourceOptions& options = {});

// "FILE:LINE:COLUMN: message", or "FILE:LINE:COLUMN: warning: message" (column left
// out when 0, line too when 0).
std::string formatSourceError(const std::string& file, const SourceError& e);
