// The state of one book source being read, shared by the rooms that read it: the
// source lines, the faults and stand-ins found so far, and the book lines made. Each
// group of operations below lives in the file named above it; parseBookSource
// (book_source.cpp) runs them in order.
#pragma once

#include <cmark-gfm.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_source.h"
#include "authoring/heading_attributes.h"
#include "authoring/styled_text.h"
#include "book/text_block.h"

struct OutLine {
  std::string text;
  int line = 0;
  int column = 0;
};

constexpr std::uint8_t onCode(Style s) {
  return s == Style::Bold ? BoldOn : s == Style::Italic ? ItalicOn : UnderlineOn;
}
constexpr std::uint8_t offCode(Style s) {
  return s == Style::Bold ? BoldOff : s == Style::Italic ? ItalicOff : UnderlineOff;
}

// "U+2019"
std::string hexCodePoint(char32_t cp);

// One kind of substitution: a character the PC lacks, its stand-in, how often, and
// where first.
struct Substitution {
  char32_t cp = 0;
  std::string standIn;
  int count = 0;
  int line = 0;
  int byteColumn = 0;
};

inline constexpr const char* NoStandInHint =
    " has no code in code page 437 and no stand-in; the PC character set has Latin letters "
    "with accents, Greek letters, box drawing and a few symbols: spell it out or leave it out";

// The words of the warnings for markup the book shows otherwise than written.
inline constexpr const char* ImageNote =
    "image shown as its alt text in brackets: a book shows no pictures";
inline constexpr const char* RawHtmlNote =
    "HTML tag left out: a book shows the text around it, not the HTML";

inline constexpr const char* GreekNote =
    "Greek letter the PC lacks written in Latin letters (\xCE\xBB as l, \xCE\xB8 as th)";
inline constexpr const char* CyrillicNote =
    "Cyrillic letter written in Latin letters (\xD0\x96 as Zh, \xD0\xAF as Ya)";
// A tilde: the reader keeps "~" for its section marks. In text it is written as ≈,
// the PC's nearest glyph, which reads as the tilde's common sense in prose, "about";
// in an address as %7E, which stands for it there, so that the address still works.
inline constexpr const char* TildeNote =
    "tilde (~) written as \xE2\x89\x88: the reader keeps ~ to mark its sections";
inline constexpr const char* AddressTildeNote =
    "tilde (~) in an address written as %7E, which means the same there: the reader "
    "keeps ~ to mark its sections";
inline constexpr const char* DivNote =
    "fenced div line (:::) left out: what it wraps reads as without it";
inline constexpr const char* DefinitionNote =
    "definition (\":   text\" under its term) set in under its term";
inline constexpr const char* AttributesNote = "attribute block ({#id .class}) left out";
inline constexpr const char* FragmentLinkNote =
    "link to a place in the document (#...) shown as its text alone";

// The heading of the section that holds the footnotes, and its menu item.
inline constexpr const char* NotesHeading = "Notes";

// The most errors one source reports; the rest are counted ("and 851501 more"), so a
// binary file gives a screenful, not a line for every byte.
inline constexpr std::size_t MaxErrors = 100;

struct SourceReader {
  std::vector<std::string> lines; // source lines without their line ends, in NFC
  int bodyFirstLine = 1;          // file line of the body's first line
  std::vector<SourceError> errors;
  std::size_t moreErrors = 0; // found past MaxErrors
  std::vector<SourceError> warnings;
  std::vector<Substitution> substitutions;
  Substitution struck; // ~~struck-out text~~, shown plain
  // Markup the book shows otherwise than written (an image as its alt text, raw HTML
  // left out, ...): each kind one warning with its count and first place, in the
  // order of their first places.
  std::vector<Substitution> markupKinds; // standIn holds the warning's words
  std::map<char32_t, std::size_t> substitutionOf;
  // Characters with neither a code nor a stand-in, by kind (a character, or a script
  // the PC lacks, such as Chinese): each kind one error with its count and first place.
  std::vector<Substitution> refusedKinds; // standIn: the script's name, or empty

  SourceBook* book = nullptr;
  unsigned width = 76;
  std::vector<OutLine> out;

  std::vector<std::size_t> markupEnds; // cells of the block being read where a link,
                                       // an image or a code span ends
  bool inAddress = false;              // text being read is an address (a tilde in it is %7E)
  std::vector<bool> takenAway;         // source lines the reader took out (fenced div lines)
  int quoteDepth = 0;                  // quotations around the blocks being read
  int footnotes = 0;                   // footnotes written so far
  bool notesSection = false;           // the section "Notes" that holds the footnotes is begun

  // Places and messages (source_messages.cpp).
  int charColumn(int line, int byteColumn) const;
  void error(int line, int byteColumn, std::string message);
  // The errors, and a last line that counts those past MaxErrors.
  std::vector<SourceError> reportedErrors() const;
  void warn(int line, int byteColumn, std::string message);
  std::string_view sourceLine(int line) const;
  std::string_view sourceFrom(int line, int byteColumn) const;
  // One more of a kind of markup the book shows otherwise; what says how, as the end
  // of its warning ("image shown as its alt text in brackets").
  void noted(const char* what, int line, int byteColumn);

  // Characters: the source's UTF-8 checked and turned into PC codes, with stand-ins
  // (source_characters.cpp).
  void substituted(char32_t cp, const std::string& standIn, int line, int byteColumn);
  void refused(char32_t cp, int line, int byteColumn);
  void scanCharacters(int firstLine, int lastLine, bool body);
  bool pcCodes(char32_t cp, std::string_view written, bool fromSource, int line, int byteColumn,
               std::string& codes);
  void appendText(std::string_view text, Style style, int line, int column, std::string_view source,
                  std::vector<Cell>& cells);

  // pandoc's Markdown beyond CommonMark (pandoc_markup.cpp): its blocks unwrapped in
  // the source lines from firstLine on, its attribute blocks taken out of cells.
  void unwrapPandocBlocks(int firstLine);
  void unwrapAttributes(std::vector<Cell>& cells);

  // Inline content (markdown_inlines.cpp).
  struct InlineState {
    bool underline = false;
    int underlineDepth = 0; // nesting depth at which <u> opened
    int underlineLine = 0, underlineColumn = 0;
  };
  static int nodeLine(cmark_node* n, int fallback);
  static bool isLeaf(cmark_node* n);
  void inlines(cmark_node* parent, Style style, int styleDepth, int depth, std::vector<Cell>& cells,
               InlineState& st, int& line, int& column);
  void linkAddress(cmark_node* link, std::size_t from, Style style, int line, int column,
                   std::vector<Cell>& cells);
  std::vector<Cell> paragraphCells(cmark_node* block, Style style);

  // Blocks, and the book lines they make (markdown_blocks.cpp).
  void emit(const std::string& prefix, const std::vector<Cell>& cells, std::size_t from,
            std::size_t to, int line, int column);
  void emitPlain(std::string text, int line, int column = 0);
  void wrap(const std::vector<Cell>& cells, std::string& first, const std::string& rest, int line);
  const char* blankChars() const;
  int blankLinesBetween(int prevEnd, int nextStart) const;
  int fileLine(cmark_node* n) const;
  int fileEndLine(cmark_node* n) const;
  void children(cmark_node* parent, std::string first, const std::string& rest, bool top);
  void block(cmark_node* n, std::string first, const std::string& rest, bool top, int start);
  void unreferencedFootnotes(int firstLine);
  // unclosed: where a comment that never closes opens (line within the HTML, byte),
  // or -1.
  static std::vector<std::string> withoutComments(std::string_view html, int& unclosedLine,
                                                  int& unclosedByte);
  void table(cmark_node* n, const std::string& first, const std::string& rest, int start);
  static std::size_t sourceCellCount(std::string_view row);
  static unsigned codedWidth(const std::vector<Cell>& cells);
  void heading(cmark_node* n, const std::string& first, const std::string& rest, bool top,
               int start);
  void sectionStart(const std::string& item, const std::string& menu, int line, int column);
  HeadingAttributes headingAttributes(std::vector<Cell>& cells, int line, int column);
  static std::string trimmedText(const std::vector<Cell>& cells);
  void codeBlock(cmark_node* n, std::string first, const std::string& rest, int start);
  void codeLines(const std::string& literal, std::string first, const std::string& rest, int line,
                 int column);
};

// The format's messages and the limits of finished lines (source_messages.cpp).
// The warnings of a read source, in the order of their places: stand-ins and struck-out
// text counted by kind, then every other warning; with strict they are errors.
void reportWarnings(SourceReader& r, SourceBook& book, bool strict);
// Each finished line against the 255 characters a book line holds, tabs expanded.
void checkLineWidths(SourceReader& r);
