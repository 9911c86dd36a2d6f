// Plain-text books as text archives publish them: paragraphs parted by blank lines,
// chapter headings on lines of their own, _word_ for italics. Such a text is turned
// into the book source that gives the same book, with a map back to the text's own
// lines and columns for the messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_source.h"

// What a heading looks like by default: CHAPTER, Chapter, BOOK, Book, PART or Part and a
// number or a Roman numeral, alone on its line (with a title after it, if any).
extern const char* const DefaultHeadingPattern;

struct PlainTextOptions {
  std::string title;                                  // --title, else the front matter's
  std::vector<std::string> info;                      // --info lines, else the front matter's
  std::string headingPattern = DefaultHeadingPattern; // a whole line that starts a section
};

struct PlainTextSource {
  std::string source; // the book source (front matter and Markdown)
  // For each line of the source: the text's line (0 for a line the conversion added),
  // the characters taken off its start, and the source columns of added characters.
  struct Line {
    int textLine = 0;
    int removed = 0;
    std::vector<int> added;
  };
  std::vector<Line> lines;
  int headings = 0; // lines taken as headings

  // A fault's place in the source moved to its place in the text.
  SourceError toText(const SourceError& e) const;
};

// False, with why, when the heading pattern is no regular expression or the book has
// no title.
bool plainTextToSource(std::string_view text, const PlainTextOptions& options, PlainTextSource& out,
                       std::string& why);
