// A heading's trailing attribute block: `# Legal rights of the reader {menu="Legal rights"}`
// gives a section a shorter name for the contents menu; the `{#id .class}` blocks that
// converters such as pandoc write after headings are read and left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct HeadingAttributes {
  bool hasMenu = false;
  std::string menu; // the menu name, when hasMenu
};

// The attribute block at the end of a heading's text (PC characters). Returns where the
// block begins, blanks before it included, or npos when the text does not end in one
// (braces that are part of the heading, "The set {1, 2}", are no block). error names an
// attribute the book does not know.
std::size_t findHeadingAttributes(std::string_view text, HeadingAttributes& attributes,
                                  std::string& error);
