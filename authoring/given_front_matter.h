// Front-matter lines that come from outside a source: the options --title and --info,
// a converted document's title, authors and date. They are put into the source's own
// front-matter block, or into a block of their own at its top, and a fault's place in
// the new source is moved back to its place in the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_source.h"

struct GivenFrontMatter {
  std::string title;
  std::vector<std::string> info;
  std::vector<std::string> authors;
  std::string date;
  bool empty() const { return title.empty() && info.empty() && authors.empty() && date.empty(); }
};

struct SourceWithFrontMatter {
  std::string source;
  int after = 0; // the file line the given lines follow (0: they come first)
  int added = 0; // how many lines were put in
  // A fault's place in the new source, in the file (line 0 for a given line).
  SourceError toFile(const SourceError& e) const;
};

// True when the source begins with a front-matter block ("---" and a closing line).
bool hasFrontMatter(std::string_view source);

// The source with the given lines in its front matter: into its own block when
// intoOwnBlock and it has one, else in a block of their own before it.
SourceWithFrontMatter withFrontMatter(std::string_view source, const GivenFrontMatter& given,
                                      bool intoOwnBlock);

// s in YAML's double quotes.
std::string yamlQuoted(std::string_view s);
