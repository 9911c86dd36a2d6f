// The book source reader: front matter through yaml-cpp, the Markdown body through
// cmark, then word wrapping, format codes, the PC character set and every limit of the
// book format, each fault reported at its line and column.
#include "authoring/book_source.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <utf8proc.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "authoring/char_substitution.h"
#include "authoring/cp437_map.h"
#include "authoring/heading_attributes.h"
#include "authoring/line_encoder.h"
#include "authoring/source_places.h"
#include "authoring/styled_text.h"
#include "authoring/table_layout.h"
#include "authoring/volumes.h"
#include "book/book_header.h"
#include "book/text_block.h"
#include "host/cp437.h"

const char* const BookSourceFormatHelp = R"HELP(BOOK SOURCE FORMAT

A book source is a UTF-8 Markdown (CommonMark) file that begins with a YAML
front-matter block between two lines of three hyphens:

  ---
  title: A Short Book            # required; at most 30 characters
  title-lines:                   # at most 3 lines of at most 40 characters,
    - A Short Book               #   shown above the contents menu
    - by A. Writer
  info:                          # the Info box: at most 10 lines of at most 58
    - Written in 2026.
    - ""                         #   an empty line
  colour-scheme: 0               # 0 to 18 (default 0)
  menu-scheme: 1                 # 1 to 3 (default 1)
  left-margin: 2                 # 0 to 80 blanks before every line (default 0)
  output: both                   # print, file, both or none (default both)
  width: 76                      # wrapping width of paragraphs, 20 to 255 (default 76)
  ---

Unknown keys are errors. Texts may use any character of code page 437 but no
tab, control character or tilde. A list line that YAML would read as a
"key: value" pair (- Press Q: the end) is taken as written; quote such lines
to be safe.

The body:
- "# Heading" (level 1) starts a section; its text is the section's item in the
  contents menu (at most 40 characters; at most 56 sections). The section's first
  line is the heading, in bold; the line before it is the section's mark line, a
  line holding only "~", which the page shows as an empty line and export and
  printing leave out. One blank source line before a heading is taken up by the
  mark line. Headings stand at the top level, not in lists or quotations.
  A heading ending in {menu="Short name"} has that name in the menu instead;
  ids and classes in the braces ({#id .class}, as converters write them) are
  left out.
- Text before the first heading is the lead-in (the reader counts it as part of
  the first section). A book without headings has no contents menu.
- "## Heading" and deeper: a line of bold text, not a section.
- Paragraphs are joined and word-wrapped to the width; runs of blanks between
  words become one blank. A word longer than the width stands alone on its line.
  A hard line break (two blanks or a backslash at the end of a source line) ends
  the book line there.
- Each blank source line between two blocks is one empty line of the book.
- Indented blocks (4 blanks, after a blank line) and fenced blocks (between two
  ``` lines) are kept line for line as they stand, the 4 blanks of indentation
  taken off, with no wrapping and no markup: tables, box drawings, poems, wide
  lines (up to 255 characters; the reader scrolls sideways).
- **bold**, *italic* and <u>underline</u> become the reader's emphasis. The
  reader shows all three as emphasised text and prints them as bold, italic and
  underline. They do not nest in the book: inside emphasis, the innermost kind is
  stored ("**a *b* c**": a and c bold, b italic). Emphasis that runs over a line
  break is closed at the end of the line and opened again on the next.
- Tabs are kept; the reader shows a tab as 8 blanks, not as a tab stop.
- `code` spans are kept as plain text. Bulleted items become "- " lines and
  numbered items "1. " lines, continued lines set under the item's text; block
  quotations are set in by 4 blanks, a line of only ">" between their paragraphs
  being an empty line; a thematic break (***) is a centred "* * *".
- Pipe tables (GitHub's: a header row, an alignment row such as |:--|:-:|--:|,
  then the rows) are drawn with the PC's box-drawing characters, each column
  as wide as its widest cell and aligned left, centred or right as the
  alignment row says; emphasis in cells is kept. A table wider than the width
  stays wide (the reader scrolls sideways); one wider than a book line (255
  characters) has its widest columns narrowed and their cells wrapped. A row
  with more cells than the header row is an error.
- Links keep their text, followed by " (address)" when the address differs; an
  address written as itself (<http://x.y>, www.example.org, a mail address) is
  shown once. A link's title is left out, with a warning. ~~Struck-out text~~
  is shown as plain text, with a warning (the reader has no strikethrough); a
  single ~ is text, and an error. Footnotes ([^1] in the text, "[^1]: the note"
  on a line of its own) are numbered [1], [2], ... where the text refers to them,
  and their notes follow at the end of the book; a note the text never refers to
  is a warning. Images are errors. HTML comments are left
  out; any other HTML, such as "<this one>" in a sentence, is kept as the text
  it is.
- Characters are written as Unicode and stored as their code page 437 codes:
  accented letters, box drawing, shades, Greek letters and symbols. A line
  that needs one of the codes 127 to 254 is stored uncompressed. The text is
  read in Unicode's composed form (NFC): an e and a combining accent are one
  character, code 130.
- A character that code page 437 lacks is written as its plain stand-in, and
  the book is made all the same: curly quotes as " and ', long dashes as --
  and -, the ellipsis as ..., spaces as a blank (a no-break space stays one
  that lines do not break at), the soft hyphen and zero-width characters left
  out, EUR, (TM), (c), (R), OE and oe, and a letter with a mark the PC lacks
  as the nearest letter it has (ő as ö, č as c, Ø as O). Each kind is one
  warning with its count and its first place:
    book.md:30:19: warning: 104 × ’ (U+2019) written as '
  --strict makes these warnings errors.

Warnings, reported as FILE:LINE:COLUMN: warning: message; the book is made:
- a character written as its stand-in (above);
- struck-out text shown plain; a link's title left out; a footnote never referred
  to;
- left-margin and width together wider than the 80 columns of the screen.

Errors, each reported as FILE:LINE:COLUMN: message; nothing is written then and
nothing is ever cut or changed to make a book fit:
- a character with neither a code nor a stand-in (Chinese, Japanese, emoji,
  most symbols), a control character other than tab, or a character whose code
  the book format uses itself (codes 3 to 6, 9, 13, 16, 17: the card suits,
  the ring, the note and the triangle pointers; the message says what to write
  instead); an entity such as &#0; that names no character;
- a tilde (~) in the book's text or in a front-matter text (a ~~~ fence is
  markup, not text, and may be used);
- a book line wider than 255 characters once expanded (a tab counts 8, each
  start or end of emphasis 1);
- a book longer than one book holds: more than 16,800 lines (mark lines and
  empty lines count), 64,512 bytes of stored text or 56 sections (the message
  gives the figures and the last section that fits whole; --volumes makes
  such a book several books); a title, title line, Info line or menu item
  longer than its limit; a setting out of its range.

Plain text (a .txt file, or --from text): paragraphs parted by blank lines
are joined and wrapped; a line standing alone that looks like a chapter
heading (CHAPTER, Chapter, BOOK, Book, PART or Part and a number or Roman
numeral, or what --heading REGEX matches as a whole) starts a section, named
in the menu by its first two words if it is longer than 40 characters;
_words_ are italic; a line of three or more stars is a centred "* * *";
every other character is text. The title and the Info lines come from
--title and --info, or from a front-matter block at the top. A source named
- is read from standard input.

Volumes (--volumes): a book too long for one is written as OUT-1, OUT-2,
..., each a complete book of whole sections, as few as the text needs and of
about the same size; a section too long for one volume goes on in the next
under its heading with "(continued)". Each has the title with ", vol. N"
(the title shortened to fit 30 characters) and the Info line "Volume N of M".
)HELP";

namespace {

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

std::string hexCodePoint(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// One kind of substitution: a character the PC lacks, its stand-in, how often, and
// where first.
struct Substitution {
  char32_t cp = 0;
  std::string standIn;
  int count = 0;
  int line = 0;
  int byteColumn = 0;
};

constexpr const char* NoStandInHint =
    " has no code in code page 437 and no stand-in; the PC character set has Latin letters "
    "with accents, Greek letters, box drawing and a few symbols: spell it out or leave it out";

struct Reader {
  std::vector<std::string> lines; // source lines without their line ends, in NFC
  int bodyFirstLine = 1;          // file line of the body's first line
  std::vector<SourceError> errors;
  std::vector<SourceError> warnings;
  std::vector<Substitution> substitutions;
  Substitution struck; // ~~struck-out text~~, shown plain
  std::map<char32_t, std::size_t> substitutionOf;
  SourceBook* book = nullptr;
  unsigned width = 76;
  std::vector<OutLine> out;

  int charColumn(int line, int byteColumn) const {
    if (line < 1 || line > static_cast<int>(lines.size()) || byteColumn < 1) return byteColumn;
    const std::string_view l = lines[static_cast<std::size_t>(line - 1)];
    int col = 1;
    for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(byteColumn) && i < l.size(); ++i)
      if ((static_cast<std::uint8_t>(l[i]) & 0xC0) != 0x80) ++col;
    return col;
  }
  void error(int line, int byteColumn, std::string message) {
    errors.push_back({line, byteColumn > 0 ? charColumn(line, byteColumn) : 0, std::move(message)});
  }
  void warn(int line, int byteColumn, std::string message) {
    warnings.push_back(
        {line, byteColumn > 0 ? charColumn(line, byteColumn) : 0, std::move(message), true});
  }
  std::string_view sourceLine(int line) const {
    return line >= 1 && line <= static_cast<int>(lines.size())
               ? std::string_view(lines[static_cast<std::size_t>(line - 1)])
               : std::string_view();
  }
  void substituted(char32_t cp, const std::string& standIn, int line, int byteColumn) {
    const auto [it, added] = substitutionOf.try_emplace(cp, substitutions.size());
    if (added) substitutions.push_back({cp, standIn, 0, line, byteColumn});
    ++substitutions[it->second].count;
  }

  // --- whole-source checks, exact to the character ---------------------------------

  // UTF-8 throughout, and no control characters other than tab in the body: each
  // fault at its place, before the Markdown parser sees the text.
  void scanCharacters(int firstLine, int lastLine, bool body) {
    for (int ln = firstLine; ln <= lastLine; ++ln) {
      const std::string_view l = sourceLine(ln);
      for (std::size_t at = 0; at < l.size();) {
        const std::size_t start = at;
        char32_t cp = 0;
        if (!decodeUtf8(l, at, cp)) {
          error(ln, static_cast<int>(start) + 1, "this is not UTF-8 text");
          continue;
        }
        if (body && cp != '\t' && (cp < 32 || cp == 127))
          error(ln, static_cast<int>(start) + 1,
                "control character " + hexCodePoint(cp) + " in the text");
      }
    }
  }

  // --- UTF-8 to PC characters --------------------------------------------------------

  // One character for the book, as PC codes (its stand-in, perhaps), or a fault at its
  // place. written is what the author wrote for it when that is not the character
  // itself (an entity such as "&#8212;"); fromSource says the scan has seen it.
  bool pcCodes(char32_t cp, std::string_view written, bool fromSource, int line, int byteColumn,
               std::string& codes) {
    codes.clear();
    const std::string what =
        written.empty() ? describeCharacter(cp)
                        : std::string(written) + ", that is " + describeCharacter(cp) + ",";
    if (cp == '\t') {
      codes += static_cast<char>(TabCode);
      return true;
    }
    if (cp < 32 || cp == 127) {
      if (!fromSource) error(line, byteColumn, what + " is a control character");
      return false;
    }
    if (cp == '~') {
      error(line, byteColumn,
            (written.empty() ? std::string("a tilde (~)") : what) +
                " cannot stand in a book: the reader uses it to mark sections");
      return false;
    }
    const PcCharacter pc = pcCharacter(cp);
    switch (pc.fate) {
    case CharFate::Stored:
      codes += static_cast<char>(pc.code);
      return true;
    case CharFate::StandIn:
      substituted(cp, pc.standIn, line, byteColumn);
      codes = pc.standIn;
      return true;
    case CharFate::Reserved:
      error(line, byteColumn,
            (written.empty() ? "" : std::string(written) + ": ") + reservedAdvice(cp, pc.code));
      return false;
    case CharFate::NoCode:
      break;
    }
    if (cp == 0xFFFD && !written.empty() && written.starts_with("&#"))
      error(line, byteColumn,
            std::string(written) + " names no character a text can hold (it reads as U+FFFD)");
    else
      error(line, byteColumn, what + NoStandInHint);
    return false;
  }

  // Appends the PC codes of parsed UTF-8 text to cells. source is the source line from
  // where the text begins (empty for text the tool adds, such as a link's address);
  // each character is matched to its place there.
  void appendText(std::string_view text, Style style, int line, int column, std::string_view source,
                  std::vector<Cell>& cells) {
    const std::vector<SourceOrigin> origins =
        source.empty() ? std::vector<SourceOrigin>() : literalOrigins(source, text);
    std::size_t k = 0;
    std::string codes;
    for (std::size_t at = 0; at < text.size(); ++k) {
      const std::size_t start = at;
      char32_t cp = 0;
      if (!decodeUtf8(text, at, cp)) continue; // already reported by the scan
      if (cp == '\r' || cp == '\n') continue;
      const SourceOrigin o = k < origins.size() ? origins[k] : SourceOrigin{0, 0};
      const std::string_view wrote = source.empty()
                                         ? std::string_view()
                                         : source.substr(static_cast<std::size_t>(o.offset),
                                                         static_cast<std::size_t>(o.length));
      const bool same = wrote == text.substr(start, at - start) ||
                        (cp == 0xFFFD && wrote == std::string_view("\0", 1));
      const int place = column + (source.empty() ? 0 : o.offset);
      // A NUL, which the parser reads as U+FFFD, was reported by the scan already.
      if (cp == 0xFFFD && wrote == std::string_view("\0", 1)) continue;
      if (!pcCodes(cp, same || o.length == 0 ? std::string_view() : wrote, !source.empty() && same,
                   line, place, codes))
        continue;
      for (const char ch : codes) {
        Cell c;
        c.ch = static_cast<std::uint8_t>(ch);
        c.style = style;
        c.line = line;
        c.column = place;
        cells.push_back(c);
      }
    }
  }
  // The source line of a parsed node from its byte column on.
  std::string_view sourceFrom(int line, int byteColumn) const {
    const std::string_view l = sourceLine(line);
    return byteColumn >= 1 && static_cast<std::size_t>(byteColumn) <= l.size()
               ? l.substr(static_cast<std::size_t>(byteColumn - 1))
               : std::string_view();
  }

  // --- inline content ------------------------------------------------------------------

  struct InlineState {
    bool underline = false;
    int underlineDepth = 0; // nesting depth at which <u> opened
    int underlineLine = 0, underlineColumn = 0;
  };

  static int nodeLine(cmark_node* n, int fallback) {
    const int l = cmark_node_get_start_line(n);
    return l > 0 ? l : fallback;
  }

  // Nodes the tree walk enters without leaving them: they have no children.
  static bool isLeaf(cmark_node* n) {
    switch (cmark_node_get_type(n)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_HTML_BLOCK:
    case CMARK_NODE_CODE_BLOCK:
    case CMARK_NODE_THEMATIC_BREAK:
      return true;
    default:
      return false;
    }
  }

  // The inline content of a block, walked with the parser's iterator rather than by
  // recursion, so that emphasis nested a hundred thousand deep costs heap, not stack.
  // style is the innermost emphasis around the content, opened at nesting depth
  // styleDepth. The reader does not nest emphasis, so the innermost one is stored: in
  // "**a *b* c**" the b is italic and a and c bold.
  void inlines(cmark_node* parent, Style style, int styleDepth, int depth, std::vector<Cell>& cells,
               InlineState& st, int& line, int& column) {
    struct Open {
      Style style;
      int styleDepth;
      int depth;
      cmark_node* link; // a link, whose text starts at cells[linkFrom]
      std::size_t linkFrom;
      Style linkStyle;
    };
    std::vector<Open> open{{style, styleDepth, depth, nullptr, 0, style}};
    std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> it(cmark_iter_new(parent), cmark_iter_free);
    for (cmark_event_type ev; (ev = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
      cmark_node* n = cmark_iter_get_node(it.get());
      if (n == parent) continue;
      if (ev == CMARK_EVENT_EXIT) {
        const Open o = open.back();
        open.pop_back();
        if (o.link) linkAddress(o.link, o.linkFrom, o.linkStyle, line, column, cells);
        continue;
      }
      const int nl = cmark_node_get_start_line(n);
      if (nl > 0) {
        line = nl + bodyFirstLine - 1;
        if (cmark_node_get_start_column(n) > 0) column = cmark_node_get_start_column(n);
      }
      const Open& cur = open.back();
      const Style here =
          st.underline && st.underlineDepth >= cur.styleDepth ? Style::Underline : cur.style;
      if (!isLeaf(n)) {
        Open inner{cur.style, cur.styleDepth, cur.depth, nullptr, 0, here};
        switch (cmark_node_get_type(n)) {
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
          inner.style = cmark_node_get_type(n) == CMARK_NODE_EMPH ? Style::Italic : Style::Bold;
          inner.depth = inner.styleDepth = cur.depth + 1;
          break;
        case CMARK_NODE_LINK:
          inner.link = n;
          inner.linkFrom = cells.size();
          if (cmark_node_get_title(n) && *cmark_node_get_title(n))
            warn(line, column,
                 "the link's title \"" + std::string(cmark_node_get_title(n)) +
                     "\" is left out: a book shows a link's text and its address");
          break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
          // The footnote's number, as its note at the end of the book shows it.
          appendText(std::string("[") + cmark_node_get_literal(n) + "]", here, line, column, {},
                     cells);
          break;
        case CMARK_NODE_IMAGE:
          error(line, column, "images cannot be shown in a book");
          cmark_iter_reset(it.get(), n, CMARK_EVENT_EXIT);
          continue;
        default:
          if (std::string_view(cmark_node_get_type_string(n)) == "strikethrough") {
            if (struck.count++ == 0) {
              struck.line = line;
              struck.byteColumn = column;
            }
          }
          break;
        }
        open.push_back(inner);
        continue;
      }
      switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
        appendText(cmark_node_get_literal(n), here, line, column, sourceFrom(line, column), cells);
        break;
      case CMARK_NODE_CODE: {
        // The source of a code span begins with its backticks (and perhaps a blank).
        std::string_view src = sourceFrom(line, column);
        int skip = 0;
        while (static_cast<std::size_t>(skip) < src.size() &&
               src[static_cast<std::size_t>(skip)] == '`')
          ++skip;
        const std::string_view literal = cmark_node_get_literal(n);
        if (static_cast<std::size_t>(skip) < src.size() &&
            src[static_cast<std::size_t>(skip)] == ' ' && !literal.starts_with(' '))
          ++skip;
        appendText(literal, here, line, column + skip, src.substr(static_cast<std::size_t>(skip)),
                   cells);
        break;
      }
      case CMARK_NODE_SOFTBREAK: {
        Cell c;
        c.style = here;
        c.line = line;
        cells.push_back(c);
        ++line;
        column = 1;
        break;
      }
      case CMARK_NODE_LINEBREAK: {
        Cell c;
        c.hardBreak = true;
        c.line = line;
        cells.push_back(c);
        ++line;
        column = 1;
        break;
      }
      case CMARK_NODE_HTML_INLINE: {
        const std::string tag = cmark_node_get_literal(n);
        if (tag == "<u>") {
          st.underline = true;
          st.underlineDepth = cur.depth;
          st.underlineLine = line;
          st.underlineColumn = column;
        } else if (tag == "</u>") {
          if (!st.underline) error(line, column, "</u> without a <u> before it");
          st.underline = false;
        } else if (!tag.starts_with("<!--")) {
          // Not markup a book knows: the text stays as the author wrote it.
          appendText(tag, here, line, column, sourceFrom(line, column), cells);
        }
        break;
      }
      default:
        break;
      }
    }
  }

  // After a link's text: its address in brackets, unless the text says it already.
  void linkAddress(cmark_node* link, std::size_t from, Style style, int line, int column,
                   std::vector<Cell>& cells) {
    std::string plain;
    for (std::size_t k = from; k < cells.size(); ++k) plain += static_cast<char>(cells[k].ch);
    const std::string url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
    // An address written as itself (www.example.org, <http://x.y>, a mail address)
    // needs no second showing.
    if (url.empty() || url == plain || "mailto:" + plain == url || "http://" + plain == url ||
        "https://" + plain == url)
      return;
    // The address as the author wrote it, after the link's text on the same line: its
    // characters have their places there.
    const std::string_view src = sourceLine(line);
    const std::size_t after = column >= 1 ? static_cast<std::size_t>(column - 1) : 0;
    const std::size_t at = after < src.size() ? src.find(url, after) : std::string_view::npos;
    appendText(" (", style, line, column, {}, cells);
    if (at == std::string_view::npos)
      appendText(url, style, line, column, {}, cells);
    else
      appendText(url, style, line, static_cast<int>(at) + 1, src.substr(at), cells);
    appendText(")", style, line, column, {}, cells);
  }

  // A paragraph's characters, blanks between words made one blank.
  std::vector<Cell> paragraphCells(cmark_node* block, Style style) {
    std::vector<Cell> all;
    InlineState st;
    int line = nodeLine(block, 1) + bodyFirstLine - 1;
    int column = cmark_node_get_start_column(block);
    inlines(block, style, style == Style::Plain ? 0 : 1, 1, all, st, line, column);
    if (st.underline)
      error(st.underlineLine, st.underlineColumn, "<u> without a </u> in the same paragraph");
    std::vector<Cell> cells;
    for (const Cell& c : all) {
      const bool blank = !c.hardBreak && c.ch == ' ';
      if (blank && !cells.empty() && !cells.back().hardBreak && cells.back().ch == ' ') continue;
      cells.push_back(c);
    }
    return cells;
  }

  // --- lines -------------------------------------------------------------------------

  // Writes cells as one book line: format codes at every change of emphasis, closed at
  // the line's end.
  void emit(const std::string& prefix, const std::vector<Cell>& cells, std::size_t from,
            std::size_t to, int line, int column) {
    std::string text = prefix;
    Style cur = Style::Plain;
    for (std::size_t i = from; i < to; ++i) {
      const Cell& c = cells[i];
      if (c.style != cur) {
        if (cur != Style::Plain) text += static_cast<char>(offCode(cur));
        if (c.style != Style::Plain) text += static_cast<char>(onCode(c.style));
        cur = c.style;
      }
      text += static_cast<char>(c.ch);
    }
    if (cur != Style::Plain) text += static_cast<char>(offCode(cur));
    if (from < to) {
      line = cells[from].line;
      column = cells[from].column;
    }
    out.push_back({std::move(text), line, column});
  }

  void emitPlain(std::string text, int line, int column = 0) {
    out.push_back({std::move(text), line, column});
  }

  // Word wrap to the width, less the indent of the first line.
  void wrap(const std::vector<Cell>& cells, std::string& first, const std::string& rest, int line) {
    const unsigned avail = width > first.size() ? static_cast<unsigned>(width - first.size()) : 1;
    for (const auto& [from, to] : wrapCells(cells, avail, false)) {
      emit(first, cells, from, to, from == to && from < cells.size() ? cells[from].line : line, 0);
      first = rest;
    }
  }

  int quoteDepth = 0; // quotations around the blocks being read
  int footnotes = 0;  // footnotes written so far
  const char* blankChars() const { return quoteDepth > 0 ? " \t\r>" : " \t\r"; }

  // The blank lines just before a block, back to the block before it or to a line
  // that the Markdown takes away (a link or footnote definition).
  int blankLinesBetween(int prevEnd, int nextStart) const {
    int blanks = 0;
    for (int l = nextStart - 1; l > prevEnd; --l) {
      if (l < 1 || l > static_cast<int>(lines.size())) continue;
      // In a quotation, a line of nothing but its ">" marks is blank too.
      const std::string_view s = lines[static_cast<std::size_t>(l - 1)];
      if (s.find_first_not_of(blankChars()) != std::string_view::npos) break;
      ++blanks;
    }
    return blanks;
  }

  // --- blocks --------------------------------------------------------------------------

  int fileLine(cmark_node* n) const { return cmark_node_get_start_line(n) + bodyFirstLine - 1; }
  // The last line of a block that is not blank, nor only quotation marks (cmark counts
  // blank lines after an indented code block or a list as the block's own).
  int fileEndLine(cmark_node* n) const {
    int end = cmark_node_get_end_line(n) + bodyFirstLine - 1;
    const int start = fileLine(n);
    while (end > start && end <= static_cast<int>(lines.size()) &&
           lines[static_cast<std::size_t>(end - 1)].find_first_not_of(blankChars()) ==
               std::string_view::npos)
      --end;
    return end;
  }

  void children(cmark_node* parent, std::string first, const std::string& rest, bool top) {
    // Quotations and lists nested so deep that their indent alone is wider than a
    // line can hold: nothing inside could be stored, and descending further would
    // only use up the stack.
    if (rest.size() > 255) {
      error(fileLine(parent), 1,
            "quotations or lists nested too deeply: their indent is wider than the 255 characters "
            "of a line");
      return;
    }
    int prevEnd = 0;
    bool emitted = false;
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
      const int start = fileLine(n);
      int blanks = prevEnd > 0 ? blankLinesBetween(prevEnd, start) : 0;
      const bool section =
          cmark_node_get_type(n) == CMARK_NODE_HEADING && cmark_node_get_heading_level(n) == 1;
      if (section && top) blanks = blanks > 0 ? blanks - 1 : 0;
      // Footnotes come after the text, each set apart by one empty line.
      if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) blanks = emitted ? 1 : 0;
      for (int k = 0; k < blanks; ++k) emitPlain("", start);
      block(n, emitted ? rest : first, rest, top, start);
      emitted = true;
      prevEnd = fileEndLine(n);
    }
    if (!emitted && !first.empty() && first != rest) emitPlain(first, fileLine(parent));
  }

  void block(cmark_node* n, std::string first, const std::string& rest, bool top, int start) {
    switch (cmark_node_get_type(n)) {
    case CMARK_NODE_PARAGRAPH:
      wrap(paragraphCells(n, Style::Plain), first, rest, start);
      break;
    case CMARK_NODE_HEADING:
      heading(n, first, rest, top, start);
      break;
    case CMARK_NODE_FOOTNOTE_DEFINITION: {
      // Numbered as the text refers to them: "[1] " before the note, its lines under it.
      const std::string marker = "[" + std::to_string(++footnotes) + "] ";
      children(n, first + marker, rest + std::string(marker.size(), ' '), false);
      break;
    }
    case CMARK_NODE_CODE_BLOCK:
      codeBlock(n, first, rest, start);
      break;
    case CMARK_NODE_BLOCK_QUOTE:
      ++quoteDepth;
      children(n, first + "    ", rest + "    ", false);
      --quoteDepth;
      break;
    case CMARK_NODE_LIST: {
      const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
      int number = cmark_node_get_list_start(n);
      const char delim = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ')' : '.';
      int prevEnd = 0;
      bool emitted = false;
      for (cmark_node* item = cmark_node_first_child(n); item; item = cmark_node_next(item)) {
        const int itemStart = fileLine(item);
        if (prevEnd > 0)
          for (int k = blankLinesBetween(prevEnd, itemStart); k > 0; --k) emitPlain("", itemStart);
        const std::string marker =
            ordered ? std::to_string(number++) + delim + " " : std::string("- ");
        const std::string itemFirst = (emitted ? rest : first) + marker;
        children(item, itemFirst, rest + std::string(marker.size(), ' '), false);
        emitted = true;
        prevEnd = fileEndLine(item);
      }
      break;
    }
    case CMARK_NODE_THEMATIC_BREAK: {
      const std::size_t avail = width > first.size() ? width - first.size() : 5;
      emitPlain(first + std::string(avail > 5 ? (avail - 5) / 2 : 0, ' ') + "* * *", start);
      break;
    }
    case CMARK_NODE_HTML_BLOCK: {
      // A comment is the author's note and is left out; any other HTML is not markup a
      // book knows, and its lines stay as they stand.
      const std::string literal = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
      if (!literal.starts_with("<!--")) {
        codeLines(literal, first, rest, start, cmark_node_get_start_column(n));
        break;
      }
      // Text after the comment's end in the same block ("<!-- note --> text") is the
      // author's text, kept as it stands, line for line.
      int line = start;
      for (const std::string& l : withoutComments(literal)) {
        if (l.find_first_not_of(" \t") != std::string::npos) {
          codeLines(l, first, rest, line, cmark_node_get_start_column(n));
          first = rest;
        }
        ++line;
      }
      break;
    }
    default:
      if (std::string_view(cmark_node_get_type_string(n)) == "table") {
        table(n, first, rest, start);
      } else {
        error(start, cmark_node_get_start_column(n),
              std::string("this kind of Markdown (") + cmark_node_get_type_string(n) +
                  ") cannot be shown in a book");
      }
      break;
    }
  }

  // The parser drops a footnote that the text never refers to; the author hears of it.
  void unreferencedFootnotes(int firstLine) {
    std::string all;
    for (int ln = firstLine; ln <= static_cast<int>(lines.size()); ++ln)
      (all += sourceLine(ln)) += '\n';
    for (int ln = firstLine; ln <= static_cast<int>(lines.size()); ++ln) {
      const std::string_view l = sourceLine(ln);
      const std::size_t at = l.find_first_not_of(' ');
      if (at == std::string_view::npos || at > 3 || !l.substr(at).starts_with("[^")) continue;
      const std::size_t end = l.find("]:", at);
      if (end == std::string_view::npos) continue;
      const std::string label(l.substr(at + 2, end - at - 2));
      if (label.empty() || label.find_first_of(" \t[]") != std::string::npos) continue;
      const std::string ref = "[^" + label + "]";
      bool referred = false;
      for (std::size_t k = all.find(ref); k != std::string::npos && !referred;
           k = all.find(ref, k + 1))
        referred = k + ref.size() >= all.size() || all[k + ref.size()] != ':';
      if (!referred)
        warn(ln, static_cast<int>(at) + 1,
             "the footnote " + ref +
                 " is never referred to in the text, so the book leaves it out");
    }
  }

  // The lines of HTML with its comments taken out (a comment's lines left empty).
  static std::vector<std::string> withoutComments(std::string_view html) {
    std::vector<std::string> out(1);
    bool inComment = false;
    for (std::size_t k = 0; k < html.size();) {
      if (!inComment && html.substr(k).starts_with("<!--")) {
        inComment = true;
        k += 4;
      } else if (inComment && html.substr(k).starts_with("-->")) {
        inComment = false;
        k += 3;
      } else {
        if (html[k] == '\n')
          out.emplace_back();
        else if (!inComment)
          out.back() += html[k];
        ++k;
      }
    }
    if (out.back().empty()) out.pop_back();
    return out;
  }

  // A pipe table, drawn with box-drawing characters; emphasis in its cells is kept.
  void table(cmark_node* n, const std::string& first, const std::string& rest, int start) {
    const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(n);
    const std::uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(n);
    std::vector<ColumnAlign> align(columns, ColumnAlign::Left);
    for (std::size_t k = 0; k < columns && alignments; ++k)
      align[k] = alignments[k] == 'r'   ? ColumnAlign::Right
                 : alignments[k] == 'c' ? ColumnAlign::Centre
                                        : ColumnAlign::Left;
    std::vector<TableRow> rows;
    for (cmark_node* row = cmark_node_first_child(n); row; row = cmark_node_next(row)) {
      TableRow tr;
      tr.header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
      for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
        std::vector<Cell> text = paragraphCells(cell, Style::Plain);
        for (Cell& c : text) c.hardBreak = false; // a cell is one line of text
        tr.cells.push_back(std::move(text));
      }
      // The parser leaves out the cells of a row beyond the header's columns.
      const int line = fileLine(row);
      const std::size_t written =
          sourceCellCount(sourceFrom(line, cmark_node_get_start_column(row)));
      if (written > columns)
        error(line, cmark_node_get_start_column(row),
              "this table row has " + std::to_string(written) + " cells, " +
                  std::to_string(written - columns) + " more than the " + std::to_string(columns) +
                  " columns of the header row; add them to the header row, or join the cells");
      rows.push_back(std::move(tr));
    }
    const std::size_t indent = std::max(first.size(), rest.size());
    const unsigned maxWidth = indent < 254 ? static_cast<unsigned>(255 - indent) : 1;
    // Each column takes 4 characters at the least: "| x " and the closing "|".
    if (columns > (maxWidth - 1) / 4) {
      error(start, cmark_node_get_start_column(n),
            "this table has " + std::to_string(columns) + " columns; at most " +
                std::to_string((maxWidth - 1) / 4) +
                " fit in a book line, even with one character in each");
      return;
    }
    std::string prefix = first;
    for (const std::vector<Cell>& l : layOutTable(rows, align, maxWidth)) {
      emit(prefix, l, 0, l.size(), start, cmark_node_get_start_column(n));
      prefix = rest;
    }
  }

  // The cells of a table row as its source line has them: separated by "|" (not
  // "\|"), with a "|" at either end not counted.
  static std::size_t sourceCellCount(std::string_view row) {
    while (!row.empty() && (row.front() == ' ' || row.front() == '\t')) row.remove_prefix(1);
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.remove_suffix(1);
    if (row.starts_with('|')) row.remove_prefix(1);
    std::size_t cells = 1;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (row[k] == '\\') {
        ++k;
      } else if (row[k] == '|' && k + 1 < row.size()) {
        ++cells;
      }
    }
    return row.empty() ? 0 : cells;
  }

  void heading(cmark_node* n, const std::string& first, const std::string& rest, bool top,
               int start) {
    const int level = cmark_node_get_heading_level(n);
    const int column = cmark_node_get_start_column(n);
    if (level > 1) {
      std::vector<Cell> cells = paragraphCells(n, Style::Bold);
      if (headingAttributes(cells, start, column).hasMenu)
        error(start, column, "only a section heading (#) has a name in the contents menu");
      std::string f = first;
      wrap(cells, f, rest, start);
      return;
    }
    if (!top) {
      error(start, column,
            "a section heading must stand at the top level, not in a list or quotation");
      return;
    }
    std::vector<Cell> cells;
    InlineState st;
    int line = start, col = column;
    inlines(n, Style::Plain, 0, 1, cells, st, line, col);
    const HeadingAttributes attributes = headingAttributes(cells, start, column);
    std::string item = trimmedText(cells);
    if (item.empty())
      error(start, column, "a section heading needs a text: it is the section's menu item");
    if (item.find(static_cast<char>(TabCode)) != std::string::npos)
      error(start, column, "a section heading cannot hold a tab");
    std::string menu = item;
    if (attributes.hasMenu) {
      menu = attributes.menu;
      if (menu.empty()) error(start, column, "the menu name in {menu=\"\"} is empty");
      if (menu.size() > 40)
        error(start, column,
              "the menu name \"" + menu.substr(0, 40) + "...\" has " + std::to_string(menu.size()) +
                  " characters; a menu item holds at most 40");
    } else if (item.size() > 40) {
      error(start, column,
            "the heading \"" + item.substr(0, 40) + "...\" has " + std::to_string(item.size()) +
                " characters; a menu item holds at most 40: give the section a shorter menu "
                "name by ending the heading with {menu=\"Short name\"}");
    }
    emitPlain("~", start, column);
    BookSection s;
    s.menuItem = menu.substr(0, 40);
    s.firstLine = static_cast<std::uint16_t>(out.size() + 1 <= 0xFFFF ? out.size() + 1 : 0xFFFF);
    book->spec.sections.push_back(s);
    book->headingLines.push_back(out.size());
    std::string text;
    text += static_cast<char>(BoldOn);
    text += item;
    text += static_cast<char>(BoldOff);
    emitPlain(text, start, column);
  }

  // Reads and takes off a trailing {...} block of a heading's cells.
  HeadingAttributes headingAttributes(std::vector<Cell>& cells, int line, int column) {
    std::string text;
    for (const Cell& c : cells) text += c.hardBreak ? ' ' : static_cast<char>(c.ch);
    HeadingAttributes attributes;
    std::string why;
    const std::size_t cut = findHeadingAttributes(text, attributes, why);
    if (!why.empty()) error(line, column, why);
    if (cut != std::string::npos) cells.resize(cut);
    return attributes;
  }

  static std::string trimmedText(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& c : cells) text += c.hardBreak ? ' ' : static_cast<char>(c.ch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
  }

  void codeBlock(cmark_node* n, std::string first, const std::string& rest, int start) {
    // A fenced block starts on its fence line; an indented one on its first text line.
    int fenceLength = 0, fenceOffset = 0;
    char fenceChar = 0;
    const bool fenced = cmark_node_get_fenced(n, &fenceLength, &fenceOffset, &fenceChar) != 0;
    const std::string literal = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    codeLines(literal, first, rest, start + (fenced ? 1 : 0), cmark_node_get_start_column(n));
  }

  // Lines kept as they stand, one book line for each line of the literal text.
  void codeLines(const std::string& literal, std::string first, const std::string& rest, int line,
                 int column) {
    std::size_t pos = 0;
    while (pos < literal.size()) {
      std::size_t end = literal.find('\n', pos);
      if (end == std::string::npos) end = literal.size();
      // Each line of the block is the end of its source line (after the indent or the
      // quotation marks before it), and its characters have their places there.
      const std::string_view piece = std::string_view(literal).substr(pos, end - pos);
      const std::string_view src = sourceLine(line);
      const int at =
          src.ends_with(piece) ? static_cast<int>(src.size() - piece.size()) + 1 : column;
      std::vector<Cell> cells;
      appendText(piece, Style::Plain, line, at, sourceFrom(line, at), cells);
      std::string text = first;
      for (const Cell& c : cells) text += static_cast<char>(c.ch);
      out.push_back({std::move(text), line, column});
      first = rest;
      ++line;
      pos = end + 1;
    }
  }
};

// --- front matter --------------------------------------------------------------------

constexpr const char* FrontMatterKeys[] = {"title",       "title-lines", "info",   "colour-scheme",
                                           "menu-scheme", "left-margin", "output", "width"};

// Edits (letters put in, taken out or changed) that turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key an unknown one is most likely a slip for (color-scheme: colour-scheme),
// or nothing when none is close.
std::string nearestKey(std::string_view key) {
  std::string best;
  if (key.size() > 64) return best;
  std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 3) + 1;
  for (const char* known : FrontMatterKeys) {
    const std::size_t d = editDistance(key, known);
    if (d < bestDistance) {
      bestDistance = d;
      best = known;
    }
  }
  return best;
}

struct FrontMatter {
  Reader& r;
  int firstLine; // file line of the YAML text's first line
  int lastLine;  // file line of the closing "---"
  BookSpec& spec;
  unsigned& width;
  bool haveTitle = false;
  int widthLine = 0, widthColumn = 0; // where the page's width was set, the later of
                                      // width and left-margin

  int line(const YAML::Mark& m) const { return m.line < 0 ? firstLine : firstLine + m.line; }
  int column(const YAML::Mark& m) const { return m.column < 0 ? 0 : m.column + 1; }
  void error(const YAML::Node& n, const std::string& message) {
    r.error(line(n.Mark()), column(n.Mark()), message);
  }

  // The source text of a one-line value that YAML read as a "key: value" pair, as in
  // "- Press Q: the reader ends": the author meant the line as it stands.
  bool lineAsWritten(const YAML::Node& n, std::string& text) const {
    if (!n.IsMap() || n.size() != 1 || n.Style() == YAML::EmitterStyle::Flow) return false;
    const auto kv = n.begin();
    if (!kv->first.IsScalar() || !(kv->second.IsScalar() || kv->second.IsNull())) return false;
    const YAML::Mark m = n.Mark();
    if (m.line < 0 || m.column < 0) return false;
    if (kv->second.IsScalar() && kv->second.Mark().line != m.line) return false;
    const int ln = line(m);
    if (ln < 1 || ln > static_cast<int>(r.lines.size())) return false;
    std::string_view l = r.lines[static_cast<std::size_t>(ln - 1)];
    if (static_cast<std::size_t>(m.column) >= l.size()) return false;
    l.remove_prefix(static_cast<std::size_t>(m.column));
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    text = l;
    return true;
  }

  // YAML takes a quotation mark that is never closed as running to the end of the
  // front matter; the author meant a closed one.
  bool quoteClosed(const YAML::Node& n) const {
    const YAML::Mark m = n.Mark();
    if (m.line < 0 || m.column < 0) return true;
    const int first = line(m);
    std::string_view l = r.sourceLine(first);
    if (static_cast<std::size_t>(m.column) >= l.size()) return true;
    const char quote = l[static_cast<std::size_t>(m.column)];
    if (quote != '"' && quote != '\'') return true;
    std::size_t at = static_cast<std::size_t>(m.column) + 1;
    for (int ln = first; ln < lastLine; ++ln, at = 0) {
      l = r.sourceLine(ln);
      for (; at < l.size(); ++at) {
        if (quote == '"' && l[at] == '\\') {
          ++at;
        } else if (l[at] == quote) {
          if (quote == '\'' && at + 1 < l.size() && l[at + 1] == '\'') {
            ++at; // '' stands for one quotation mark
            continue;
          }
          return true;
        }
      }
    }
    return false;
  }

  bool text(const YAML::Node& n, const std::string& what, std::size_t limit, std::string& out) {
    out.clear();
    if (n.IsNull()) return true;
    std::string s;
    if (n.IsScalar())
      s = n.Scalar();
    else if (!lineAsWritten(n, s)) {
      error(n, what + " must be a text (write it in double quotes)");
      return false;
    }
    if (!quoteClosed(n)) {
      error(n, what + ": the quotation mark that opens here is not closed");
      return false;
    }
    bool ok = true;
    const int ln = line(n.Mark());
    const std::string_view src = r.sourceLine(ln);
    for (std::size_t at = 0; at < s.size();) {
      char32_t cp = 0;
      if (!decodeUtf8(s, at, cp)) {
        error(n, what + " is not UTF-8 text");
        return false;
      }
      // The character's own place, when it stands on the value's first line.
      std::string glyph;
      appendUtf8(glyph, cp);
      const std::size_t mark = static_cast<std::size_t>(std::max(0, column(n.Mark()) - 1));
      const std::size_t found = mark < src.size() ? src.find(glyph, mark) : std::string_view::npos;
      const int col =
          found == std::string_view::npos ? column(n.Mark()) : static_cast<int>(found) + 1;
      if (cp == '~') {
        r.error(ln, col,
                what + ": a tilde (~) cannot stand in a book: the reader uses it to mark sections");
        ok = false;
        continue;
      }
      if (cp < 32 || cp == 127) {
        error(n, what + " holds control character " + hexCodePoint(cp));
        ok = false;
        continue;
      }
      const PcCharacter pc = pcCharacter(cp);
      if (pc.fate == CharFate::StandIn) {
        r.substituted(cp, pc.standIn, ln, col);
        out += pc.standIn;
      } else if (pc.fate != CharFate::NoCode) {
        out += static_cast<char>(pc.code);
      } else {
        r.error(ln, col, what + ": " + describeCharacter(cp) + NoStandInHint);
        ok = false;
      }
    }
    if (out.size() > limit) {
      error(n, what + " is " + std::to_string(out.size()) + " characters long; at most " +
                   std::to_string(limit) + " fit");
      ok = false;
    }
    return ok;
  }

  void list(const YAML::Node& n, const std::string& what, std::size_t count, std::size_t limit,
            std::vector<std::string>& out) {
    if (n.IsNull()) return;
    if (!n.IsSequence()) {
      error(n, what + " must be a list (lines starting with \"- \")");
      return;
    }
    if (n.size() > count) {
      error(n, what + ": " + std::to_string(n.size()) + " lines, " +
                   std::to_string(n.size() - count) + " more than the " + std::to_string(count) +
                   " a book holds");
      return;
    }
    for (std::size_t k = 0; k < n.size(); ++k) {
      std::string s;
      if (text(n[k], what + " line " + std::to_string(k + 1), limit, s)) out.push_back(s);
    }
  }

  bool number(const YAML::Node& n, const std::string& what, int low, int high, int& out) {
    bool ok = n.IsScalar();
    long v = 0;
    if (ok) {
      const std::string& s = n.Scalar();
      char* end = nullptr;
      v = std::strtol(s.c_str(), &end, 10);
      ok = !s.empty() && end && *end == '\0';
    }
    if (!ok || v < low || v > high) {
      error(n, what + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }

  void read(const YAML::Node& root) {
    if (!root.IsMap()) {
      if (!root.IsNull()) error(root, "the front matter must be a list of \"key: value\" lines");
      return;
    }
    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string key = it->first.IsScalar() ? it->first.Scalar() : "";
      // YAML lets a key come twice; a setting given twice is a slip (and two lists
      // would add up), so it is refused.
      if (!key.empty() && !seen.insert(key).second) {
        r.error(line(it->first.Mark()), column(it->first.Mark()), key + " is set twice");
        continue;
      }
      // A copy: it->second lives in a proxy that ends with this statement.
      const YAML::Node v = it->second;
      int n = 0;
      if (key == "title") {
        haveTitle = true;
        // A title of blanks shows as none on the status line.
        if (text(v, "title", 30, spec.title) &&
            spec.title.find_first_not_of(' ') == std::string::npos)
          error(v.IsNull() ? YAML::Node(it->first) : v,
                "the title is empty; a book needs one (at most 30 characters)");
      } else if (key == "title-lines") {
        list(v, "title-lines", MaxTitleLines, 40, spec.titleLines);
      } else if (key == "info") {
        list(v, "info", MaxInfoLines, 58, spec.infoLines);
      } else if (key == "colour-scheme") {
        if (number(v, "colour-scheme", 0, 18, n)) spec.colourScheme = static_cast<std::uint8_t>(n);
      } else if (key == "menu-scheme") {
        if (number(v, "menu-scheme", 1, 3, n)) spec.menuScheme = static_cast<std::uint8_t>(n);
      } else if (key == "left-margin") {
        if (number(v, "left-margin", 0, 80, n)) spec.leftMargin = static_cast<std::uint8_t>(n);
        widthLine = line(it->first.Mark());
        widthColumn = column(it->first.Mark());
      } else if (key == "width") {
        if (number(v, "width", 20, 255, n)) width = static_cast<unsigned>(n);
        widthLine = line(it->first.Mark());
        widthColumn = column(it->first.Mark());
      } else if (key == "output") {
        static const std::map<std::string, std::uint8_t> options = {{"print", OutputPrintOnly},
                                                                    {"file", OutputFileOnly},
                                                                    {"both", OutputBoth},
                                                                    {"none", 0}};
        const auto o = v.IsScalar() ? options.find(v.Scalar()) : options.end();
        if (o == options.end())
          error(v, "output must be print, file, both or none");
        else
          spec.outputOptions = o->second;
      } else {
        const std::string near = nearestKey(key);
        r.error(line(it->first.Mark()), column(it->first.Mark()),
                "unknown key \"" + key + "\"" +
                    (near.empty() ? std::string() : "; did you mean \"" + near + "\"?") +
                    " (known: title, title-lines, info, colour-scheme, menu-scheme, left-margin, "
                    "output, width)");
      }
    }
  }
};

std::size_t expandedWidth(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += static_cast<std::uint8_t>(c) == TabCode ? 8 : 1;
  return n;
}

} // namespace

std::string formatSourceError(const std::string& file, const SourceError& e) {
  if (e.line <= 0) return file + ": " + e.message;
  std::string s = file + ":" + std::to_string(e.line);
  if (e.column > 0) s += ":" + std::to_string(e.column);
  return s + (e.warning ? ": warning: " : ": ") + e.message;
}

namespace {

// Text in Unicode's composed form (NFC): an e and a combining accent are é.
std::string composed(std::string_view line) {
  if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(line);
  utf8proc_uint8_t* nfc = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(line.data()),
                   static_cast<utf8proc_ssize_t>(line.size()), &nfc,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::string r = n >= 0
                      ? std::string(reinterpret_cast<const char*>(nfc), static_cast<std::size_t>(n))
                      : std::string(line);
  std::free(nfc);
  return r;
}

// The substitution warnings, in the order of their first places; with --strict they
// are errors.
void reportSubstitutions(Reader& r, bool strict) {
  std::vector<Substitution> kinds = r.substitutions;
  std::stable_sort(kinds.begin(), kinds.end(), [](const Substitution& a, const Substitution& b) {
    return a.line != b.line ? a.line < b.line : a.byteColumn < b.byteColumn;
  });
  for (const Substitution& k : kinds) {
    const std::string what = std::to_string(k.count) + " \xC3\x97 " + describeCharacter(k.cp) + " ";
    if (strict)
      r.error(k.line, k.byteColumn,
              what + "has no code in code page 437 (without --strict: " + standInWords(k.standIn) +
                  ")");
    else
      r.warn(k.line, k.byteColumn, what + standInWords(k.standIn));
  }
}

} // namespace

bool parseBookSource(std::string_view source, SourceBook& book, std::vector<SourceError>& errors,
                     const SourceOptions& options) {
  Reader r;
  r.book = &book;
  book = SourceBook{};
  book.spec.dictionaryUsed = true;
  book.spec.outputOptions = OutputBoth;
  book.spec.menuScheme = 1;
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  for (std::size_t pos = 0; pos <= source.size();) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view l = source.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (end == source.size() && l.empty()) break;
    r.lines.emplace_back(l);
    pos = end + 1;
  }

  // Front matter: "---" on the first line, up to the next "---" (or "...").
  std::size_t closing = 0;
  if (r.lines.empty() || r.lines[0] != "---") {
    r.error(1, 1,
            "a book source begins with a front-matter block: a line \"---\", then \"title: ...\" "
            "and the "
            "other keys, then \"---\"");
    errors = r.errors;
    return false;
  }
  for (std::size_t k = 1; k < r.lines.size() && closing == 0; ++k)
    if (r.lines[k] == "---" || r.lines[k] == "...") closing = k;
  if (closing == 0) {
    r.error(1, 1, "the front-matter block that starts here has no closing \"---\" line");
    errors = r.errors;
    return false;
  }
  r.scanCharacters(1, static_cast<int>(r.lines.size()), false);
  if (!r.errors.empty()) {
    errors = r.errors;
    return false;
  }
  for (std::string& l : r.lines) l = composed(l);
  std::string yaml;
  for (std::size_t k = 1; k < closing; ++k) (yaml += r.lines[k]) += '\n';
  FrontMatter fm{r, 2, static_cast<int>(closing) + 1, book.spec, r.width};
  try {
    fm.read(YAML::Load(yaml));
  } catch (const YAML::Exception& e) {
    r.error(fm.line(e.mark), fm.column(e.mark), "front matter: " + e.msg);
  }
  if (!fm.haveTitle)
    r.error(1, 1, "the front matter has no title (\"title: ...\", at most 30 characters)");
  book.width = r.width;
  if (book.spec.leftMargin + r.width > 80)
    r.warn(fm.widthLine, fm.widthColumn,
           "left-margin " + std::to_string(book.spec.leftMargin) + " and width " +
               std::to_string(r.width) + " make lines of up to " +
               std::to_string(book.spec.leftMargin + r.width) +
               " columns, wider than the 80 of the screen: the reader scrolls sideways");

  // The body: control characters first, each at its place; every other character is
  // checked where the Markdown puts it into the book.
  r.bodyFirstLine = static_cast<int>(closing) + 2;
  r.scanCharacters(r.bodyFirstLine, static_cast<int>(r.lines.size()), true);
  std::string body;
  for (std::size_t k = closing + 1; k < r.lines.size(); ++k) (body += r.lines[k]) += '\n';
  // GitHub's extensions: pipe tables, ~~strikethrough~~ (two tildes; one is text),
  // addresses that are links without <>, and footnotes ([^1], and "[^1]: the note").
  cmark_gfm_core_extensions_ensure_registered();
  std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(
      cmark_parser_new(CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE | CMARK_OPT_FOOTNOTES),
      cmark_parser_free);
  for (const char* extension : {"table", "strikethrough", "autolink"})
    cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(extension));
  cmark_parser_feed(parser.get(), body.data(), body.size());
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(cmark_parser_finish(parser.get()),
                                                         cmark_node_free);
  r.children(doc.get(), "", "", true);
  r.unreferencedFootnotes(static_cast<int>(closing) + 2);
  reportSubstitutions(r, options.strict);
  if (r.struck.count > 0)
    r.warn(r.struck.line, r.struck.byteColumn,
           std::to_string(r.struck.count) +
               " \xC3\x97 struck-out text (~~...~~) shown as plain text: the reader has no "
               "strikethrough");
  std::stable_sort(r.warnings.begin(), r.warnings.end(),
                   [](const SourceError& a, const SourceError& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  if (options.strict) {
    for (SourceError w : r.warnings) {
      w.warning = false;
      w.message += " (an error with --strict)";
      r.errors.push_back(w);
    }
  } else {
    book.warnings = r.warnings;
  }

  // Limits of the finished lines.
  for (const OutLine& l : r.out) {
    const std::size_t w = expandedWidth(l.text);
    if (w > 255)
      r.error(l.line, l.column > 0 ? l.column : 1,
              "this makes a book line of " + std::to_string(w) +
                  " characters once expanded (tabs as 8), " + std::to_string(w - 255) +
                  " more than the 255 a line holds");
  }
  if (!r.errors.empty()) {
    errors = r.errors;
    return false;
  }
  for (const OutLine& l : r.out) {
    book.text.push_back(l.text);
    book.sourceLines.push_back(l.line);
    book.spec.lines.push_back(storeLine(l.text));
  }
  // Lines, bytes and sections against what one book holds (volumes.cpp).
  SourceError tooLong;
  if (options.oneVolume && !fitsOneVolume(book, tooLong)) r.errors.push_back(tooLong);
  errors = r.errors;
  return errors.empty();
}
