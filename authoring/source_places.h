// Where each character of a parsed text stands in its source line. The Markdown
// parser joins what escapes (\*) and entities (&rsquo;) give with the text around
// them, so the offsets of its text and of the source part ways; this finds them again.
#pragma once

#include <string_view>
#include <vector>

// One character of the parsed text: where the author wrote it, as a byte offset from
// the start of the source text, and in how many bytes (an entity takes several).
struct SourceOrigin {
  int offset = 0;
  int length = 0;
};

// The origin of each code point of literal, in order, in source (the source line from
// where the parsed text begins). Where the two cannot be matched, the characters are
// given the place of the first source character not yet matched.
std::vector<SourceOrigin> literalOrigins(std::string_view source, std::string_view literal);

// The bytes of an HTML entity at source[at] ("&amp;", "&#8212;", "&#x2014;"), or 0.
std::size_t entityLength(std::string_view source, std::size_t at);
