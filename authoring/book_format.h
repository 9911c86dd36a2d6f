// The figures of the book source format: the front-matter keys with their limits,
// ranges and defaults, and the limits of the body's texts and lines. The tool checks
// a source against these, and a test holds the format's reference (octavo(1), which
// `octavo build --help` shows) to the same figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "book/book_header.h"

// Characters a text holds, at most: as many as its place in the book header.
template <typename Field> constexpr std::size_t charsOf = sizeof(std::remove_cvref_t<Field>::chars);
constexpr std::size_t MaxTitleChars = charsOf<decltype(BookHeader::title)>; // the status line
constexpr std::size_t MaxTitleLineChars = charsOf<decltype(BookHeader::titleLines[0])>;
constexpr std::size_t MaxInfoLineChars = charsOf<decltype(BookHeader::infoLines[0])>;
constexpr std::size_t MaxMenuItemChars = charsOf<decltype(BookHeader::menuItems[0])>;
constexpr std::size_t MaxLineChars = 255; // a book line, a tab counted as 8
constexpr unsigned ScreenColumns = 80;    // the page, before it scrolls sideways

// A front-matter key whose value is a text (lines 0) or a list of lines of texts.
struct TextKey {
  const char* name;
  unsigned lines;
  std::size_t chars;
};
constexpr TextKey TitleKey{"title", 0, MaxTitleChars};
constexpr TextKey TitleLinesKey{"title-lines", MaxTitleLines, MaxTitleLineChars};
constexpr TextKey InfoKey{"info", MaxInfoLines, MaxInfoLineChars};

// A front-matter key whose value is a whole number from low to high.
struct NumberKey {
  const char* name;
  int low;
  int high;
  int byDefault;
};
constexpr NumberKey ColourSchemeKey{"colour-scheme", 0, 18, 0};
constexpr NumberKey MenuSchemeKey{"menu-scheme", 1, 3, 1};
constexpr NumberKey LeftMarginKey{"left-margin", 0, static_cast<int>(MaxLeftMargin), 0};
constexpr NumberKey WidthKey{"width", 20, static_cast<int>(MaxLineChars), 76};
constexpr NumberKey NumberKeys[] = {ColourSchemeKey, MenuSchemeKey, LeftMarginKey, WidthKey};

// output: what the reader lets the reader of the book do with its text.
struct OutputChoice {
  const char* name;
  std::uint8_t options;
};
constexpr const char* OutputKey = "output";
constexpr OutputChoice OutputChoices[] = {
    {"print", OutputPrintOnly}, {"file", OutputFileOnly}, {"both", OutputBoth}, {"none", 0}};
constexpr OutputChoice DefaultOutput = OutputChoices[2];

// The document's authors (a text or a list) and its date, shown in the title lines and
// the Info box where the source gives neither.
constexpr const char* AuthorKey = "author";
constexpr const char* DateKey = "date";

// Every key, in the order the reference shows them.
constexpr const char* FrontMatterKeys[] = {
    TitleKey.name,        TitleLinesKey.name, InfoKey.name,       AuthorKey, DateKey,
    ColourSchemeKey.name, MenuSchemeKey.name, LeftMarginKey.name, OutputKey, WidthKey.name};
