// The book source reader: front matter through yaml-cpp, the Markdown body through
// cmark, then word wrapping, format codes, the PC character set and every limit of the
// book format, each fault reported at its line and column.
#include "authoring/book_source.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "authoring/cp437_map.h"
#include "authoring/line_encoder.h"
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
- **bold**, *italic* and <u>underline</u> become the reader's format codes. The
  reader shows all three as emphasised text and prints them as bold, italic and
  underline. They do not nest in the book: inside emphasis, the innermost kind is
  stored ("**a *b* c**": a and c bold, b italic). Emphasis that runs over a line
  break is closed at the end of the line and opened again on the next.
- Tabs are kept; the reader shows a tab as 8 blanks, not as a tab stop.
- `code` spans are kept as plain text. Bulleted items become "- " lines and
  numbered items "1. " lines, continued lines set under the item's text; block
  quotations are set in by 4 blanks; a thematic break (***) is a centred "* * *".
- Links keep their text, followed by " (address)" when the address differs.
  Images are errors. HTML comments are left out; any other HTML, such as
  "<this one>" in a sentence, is kept as the text it is.
- Characters are written as Unicode and stored as their code page 437 codes:
  accented letters, box drawing, shades, Greek letters and symbols. A line that
  needs one of the codes 127 to 254 is stored uncompressed (a raw line).

Errors, each reported as FILE:LINE:COLUMN: message; nothing is written then and
nothing is ever cut or changed to make a book fit:
- a character that code page 437 lacks (curly quotes, long dashes, the one-
  character ellipsis: write ' " -- ...), a control character other than tab, or a
  character whose code the book format uses itself (codes 3 to 6, 9, 13, 16, 17:
  the card suits, the triangle pointers, the ring and the note);
- a tilde (~) anywhere in the body or in a front-matter text;
- a book line wider than 255 characters once expanded (tab = 8, format codes 1);
- more than 16,800 book lines (mark lines and empty lines count); more than
  64,512 bytes of stored text (the message says by how many bytes, and from which
  line on the text no longer fits); more than 56 sections; a title, title line,
  Info line or menu item longer than its limit; a setting out of its range.
)HELP";

namespace {

enum class Style : std::uint8_t { Plain, Bold, Italic, Underline };

// One character of a paragraph, with its emphasis and where it came from.
struct Cell {
  std::uint8_t ch = ' ';
  Style style = Style::Plain;
  bool hardBreak = false;
  int line = 0;
  int column = 0; // byte column in the source line, 1-based
};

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

// Codes of the PC character set that the stored line uses for itself.
bool reservedCode(std::uint8_t c) {
  return isFormatCode(c) || c == TabCode || c == LineEnd;
}

std::string hexCodePoint(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

struct Reader {
  std::string_view source;
  std::vector<std::string_view> lines; // source lines without their line ends
  int bodyFirstLine = 1;               // file line of the body's first line
  std::vector<SourceError> errors;
  SourceBook* book = nullptr;
  unsigned width = 76;
  std::vector<OutLine> out;
  unsigned sections = 0;
  bool tooManySections = false;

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

  // --- whole-source checks, exact to the character ---------------------------------

  void scanCharacters(int firstLine, int lastLine, bool body) {
    for (int ln = firstLine; ln <= lastLine; ++ln) {
      const std::string_view l = lines[static_cast<std::size_t>(ln - 1)];
      for (std::size_t at = 0; at < l.size();) {
        const std::size_t start = at;
        char32_t cp = 0;
        if (!decodeUtf8(l, at, cp)) {
          error(ln, static_cast<int>(start) + 1, "this is not UTF-8 text");
          continue;
        }
        if (!body) continue;
        checkCharacter(cp, ln, static_cast<int>(start) + 1);
      }
    }
  }

  void checkCharacter(char32_t cp, int ln, int col) {
    if (cp == '~') {
      error(ln, col, "a tilde (~) cannot stand in a book: the reader uses it to mark sections");
      return;
    }
    if (cp == '\t') return;
    if (cp < 32 || cp == 127) {
      error(ln, col, "control character " + hexCodePoint(cp) + " in the text");
      return;
    }
    std::uint8_t code = 0;
    if (!unicodeToCp437(cp, code)) {
      std::string glyph;
      if (cp < 0x10000) {
        glyph = " (";
        appendUtf8(glyph, cp);
        glyph += ")";
      }
      error(ln, col, "character " + hexCodePoint(cp) + glyph + " has no code in code page 437");
    } else if (reservedCode(code)) {
      error(ln, col,
            "character " + hexCodePoint(cp) + " is code " + std::to_string(code) +
                " of code page 437, which the book format uses as a control code");
    }
  }

  // --- UTF-8 to PC characters --------------------------------------------------------

  // Appends the PC codes of UTF-8 text to cells. A character that cannot be stored is
  // left out and reported, unless the scan of the source has reported faults already.
  void appendText(std::string_view text, Style style, int line, int column,
                  std::vector<Cell>& cells) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t start = at;
      char32_t cp = 0;
      if (!decodeUtf8(text, at, cp)) continue; // already reported by the scan
      if (cp == '\r' || cp == '\n') continue;
      Cell c;
      c.style = style;
      c.line = line;
      c.column = column + static_cast<int>(start);
      std::uint8_t code = 0;
      if (cp == '\t') {
        code = TabCode;
      } else if (cp == '~' || cp < 32 || cp == 127 || !unicodeToCp437(cp, code) ||
                 reservedCode(code)) {
        // Produced by an entity or escape: the scan did not see it in the source.
        if (!scanFailed) checkCharacter(cp, line, c.column);
        continue;
      }
      c.ch = code;
      cells.push_back(c);
    }
  }
  bool scanFailed = false;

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

  // style is the innermost emphasis around these nodes, opened at nesting depth
  // styleDepth. The reader does not nest emphasis, so the innermost one is stored: in
  // "**a *b* c**" the b is italic and a and c bold.
  void inlines(cmark_node* parent, Style style, int styleDepth, int depth, std::vector<Cell>& cells,
               InlineState& st, int& line, int& column) {
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
      const int nl = cmark_node_get_start_line(n);
      if (nl > 0) {
        line = nl + bodyFirstLine - 1;
        column = cmark_node_get_start_column(n);
      }
      const Style here = st.underline && st.underlineDepth >= styleDepth ? Style::Underline : style;
      switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
        appendText(cmark_node_get_literal(n), here, line, column, cells);
        break;
      case CMARK_NODE_CODE:
        appendText(cmark_node_get_literal(n), here, line, column + 1, cells);
        break;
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
      case CMARK_NODE_EMPH:
      case CMARK_NODE_STRONG: {
        const Style inner = cmark_node_get_type(n) == CMARK_NODE_EMPH ? Style::Italic : Style::Bold;
        inlines(n, inner, depth + 1, depth + 1, cells, st, line, column);
        break;
      }
      case CMARK_NODE_HTML_INLINE: {
        const std::string tag = cmark_node_get_literal(n);
        if (tag == "<u>") {
          st.underline = true;
          st.underlineDepth = depth;
          st.underlineLine = line;
          st.underlineColumn = column;
        } else if (tag == "</u>") {
          if (!st.underline) error(line, column, "</u> without a <u> before it");
          st.underline = false;
        } else if (!tag.starts_with("<!--")) {
          // Not markup a book knows: the text stays as the author wrote it.
          appendText(tag, here, line, column, cells);
        }
        break;
      }
      case CMARK_NODE_LINK: {
        std::vector<Cell> text;
        inlines(n, style, styleDepth, depth, text, st, line, column);
        std::string plain;
        for (const Cell& c : text) plain += static_cast<char>(c.ch);
        cells.insert(cells.end(), text.begin(), text.end());
        const std::string url = cmark_node_get_url(n) ? cmark_node_get_url(n) : "";
        if (!url.empty() && url != plain && "mailto:" + plain != url)
          appendText(" (" + url + ")", here, line, column, cells);
        break;
      }
      case CMARK_NODE_IMAGE:
        error(line, column, "images cannot be shown in a book");
        break;
      default:
        inlines(n, style, styleDepth, depth, cells, st, line, column);
        break;
      }
    }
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

  static unsigned cellWidth(const Cell& c) { return c.ch == TabCode ? 8 : 1; }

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

  // Word wrap: a word is a run of cells other than blank; the blanks between two words
  // stay inside a line and are dropped where the line breaks.
  void wrap(const std::vector<Cell>& cells, std::string& first, const std::string& rest, int line) {
    const unsigned avail = width > first.size() ? static_cast<unsigned>(width - first.size()) : 1;
    const std::size_t n = cells.size();
    const auto blank = [&](std::size_t k) { return !cells[k].hardBreak && cells[k].ch == ' '; };
    bool any = false;
    std::size_t i = 0;
    while (true) {
      while (i < n && blank(i)) ++i;
      if (i >= n) break;
      if (cells[i].hardBreak) { // a hard break with no words before it: an empty line
        emit(first, cells, i, i, cells[i].line, 0);
        first = rest;
        any = true;
        ++i;
        continue;
      }
      const std::size_t start = i;
      std::size_t end = i; // past the last word that fits
      unsigned used = 0;
      while (end < n && !cells[end].hardBreak) {
        std::size_t w = end;
        unsigned sepWidth = 0;
        while (w < n && blank(w)) sepWidth += cellWidth(cells[w++]);
        if (w >= n || cells[w].hardBreak) break;
        unsigned wordWidth = 0;
        std::size_t e = w;
        while (e < n && !cells[e].hardBreak && cells[e].ch != ' ')
          wordWidth += cellWidth(cells[e++]);
        if (end != start && used + sepWidth + wordWidth > avail) break;
        used += (end == start ? 0 : sepWidth) + wordWidth;
        end = e;
      }
      emit(first, cells, start, end, line, 0);
      first = rest;
      any = true;
      i = end;
      while (i < n && blank(i)) ++i;
      if (i < n && cells[i].hardBreak) ++i; // the break that ended this line
    }
    if (!any) {
      emit(first, cells, 0, 0, line, 0);
      first = rest;
    }
  }

  int blankLinesBetween(int prevEnd, int nextStart) const {
    int blanks = 0;
    for (int l = prevEnd + 1; l < nextStart; ++l) {
      if (l < 1 || l > static_cast<int>(lines.size())) continue;
      const std::string_view s = lines[static_cast<std::size_t>(l - 1)];
      if (s.find_first_not_of(" \t\r") == std::string_view::npos) ++blanks;
    }
    return blanks;
  }

  // --- blocks --------------------------------------------------------------------------

  int fileLine(cmark_node* n) const { return cmark_node_get_start_line(n) + bodyFirstLine - 1; }
  // The last line of a block that is not blank (cmark counts blank lines after an
  // indented code block or a list as the block's own).
  int fileEndLine(cmark_node* n) const {
    int end = cmark_node_get_end_line(n) + bodyFirstLine - 1;
    const int start = fileLine(n);
    while (end > start && end <= static_cast<int>(lines.size()) &&
           lines[static_cast<std::size_t>(end - 1)].find_first_not_of(" \t") ==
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
    case CMARK_NODE_CODE_BLOCK:
      codeBlock(n, first, rest, start);
      break;
    case CMARK_NODE_BLOCK_QUOTE:
      children(n, first + "    ", rest + "    ", false);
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
      if (!literal.starts_with("<!--"))
        codeLines(literal, first, rest, start, cmark_node_get_start_column(n));
      break;
    }
    default:
      children(n, first, rest, top);
      break;
    }
  }

  void heading(cmark_node* n, const std::string& first, const std::string& rest, bool top,
               int start) {
    const int level = cmark_node_get_heading_level(n);
    if (level > 1) {
      std::string f = first;
      wrap(paragraphCells(n, Style::Bold), f, rest, start);
      return;
    }
    const int column = cmark_node_get_start_column(n);
    if (!top) {
      error(start, column,
            "a section heading must stand at the top level, not in a list or quotation");
      return;
    }
    std::vector<Cell> cells;
    InlineState st;
    int line = start, col = column;
    inlines(n, Style::Plain, 0, 1, cells, st, line, col);
    std::string item;
    for (const Cell& c : cells) item += c.hardBreak ? ' ' : static_cast<char>(c.ch);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    if (item.empty())
      error(start, column, "a section heading needs a text: it is the section's menu item");
    if (item.find(static_cast<char>(TabCode)) != std::string::npos)
      error(start, column, "a section heading cannot hold a tab");
    if (item.size() > 40)
      error(start, column,
            "the heading \"" + item.substr(0, 40) + "...\" has " + std::to_string(item.size()) +
                " characters; a menu item holds at most 40");
    ++sections;
    if (sections > MaxMenuItems && !tooManySections) {
      tooManySections = true;
      error(start, column,
            "section 57: a book holds at most 56 sections (the contents menu holds 56 items)");
    }
    emitPlain("~", start, column);
    BookSection s;
    s.menuItem = item.substr(0, 40);
    s.firstLine = static_cast<std::uint16_t>(out.size() + 1 <= 0xFFFF ? out.size() + 1 : 0xFFFF);
    book->spec.sections.push_back(s);
    std::string text;
    text += static_cast<char>(BoldOn);
    text += item;
    text += static_cast<char>(BoldOff);
    emitPlain(text, start, column);
  }

  void codeBlock(cmark_node* n, std::string first, const std::string& rest, int start) {
    // A fenced block starts on its fence line; an indented one on its first text line.
    bool fenced = false;
    if (start >= 1 && start <= static_cast<int>(lines.size())) {
      const std::string_view l = lines[static_cast<std::size_t>(start - 1)];
      const std::size_t c = l.find_first_not_of(" >-*+0123456789.)");
      fenced = c != std::string_view::npos &&
               (l.substr(c).starts_with("```") || l.substr(c).starts_with("~~~"));
    }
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
      std::vector<Cell> cells;
      appendText(std::string_view(literal).substr(pos, end - pos), Style::Plain, line, column,
                 cells);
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

struct FrontMatter {
  Reader& r;
  int firstLine; // file line of the YAML text's first line
  BookSpec& spec;
  unsigned& width;
  bool haveTitle = false;

  int line(const YAML::Mark& m) const { return m.line < 0 ? firstLine : firstLine + m.line; }
  int column(const YAML::Mark& m) const { return m.column < 0 ? 0 : m.column + 1; }
  void error(const YAML::Node& n, const std::string& message) {
    r.error(line(n.Mark()), column(n.Mark()), message);
  }

  // The source text of a one-line value that YAML read as a "key: value" pair, as in
  // "- Press Q: the reader ends": the author meant the line as it stands.
  bool lineAsWritten(const YAML::Node& n, std::string& text) const {
    if (!n.IsMap() || n.size() != 1) return false;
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
    bool ok = true;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < s.size();) {
      char32_t cp = 0;
      if (!decodeUtf8(s, at, cp)) {
        error(n, what + " is not UTF-8 text");
        return false;
      }
      ++characters;
      std::uint8_t code = 0;
      if (cp == '~') {
        error(n,
              what + ": a tilde (~) cannot stand in a book: the reader uses it to mark sections");
        ok = false;
      } else if (cp < 32 || cp == 127) {
        error(n, what + " holds control character " + hexCodePoint(cp));
        ok = false;
      } else if (!unicodeToCp437(cp, code)) {
        error(n, what + ": character " + hexCodePoint(cp) + " has no code in code page 437");
        ok = false;
      } else {
        out += static_cast<char>(code);
      }
    }
    if (characters > limit) {
      error(n, what + " is " + std::to_string(characters) + " characters long; at most " +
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
        text(v, "title", 30, spec.title);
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
      } else if (key == "width") {
        if (number(v, "width", 20, 255, n)) width = static_cast<unsigned>(n);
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
        r.error(line(it->first.Mark()), column(it->first.Mark()),
                "unknown key \"" + key +
                    "\" (known: title, title-lines, info, colour-scheme, menu-scheme, left-margin, "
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
  std::string s = file + ":" + std::to_string(e.line);
  if (e.column > 0) s += ":" + std::to_string(e.column);
  return s + ": " + e.message;
}

bool parseBookSource(std::string_view source, SourceBook& book, std::vector<SourceError>& errors) {
  Reader r;
  r.source = source;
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
    r.lines.push_back(l);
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
  std::string yaml;
  for (std::size_t k = 1; k < closing; ++k) (yaml += r.lines[k]) += '\n';
  FrontMatter fm{r, 2, book.spec, r.width};
  try {
    fm.read(YAML::Load(yaml));
  } catch (const YAML::Exception& e) {
    r.error(fm.line(e.mark), fm.column(e.mark), "front matter: " + e.msg);
  }
  if (!fm.haveTitle)
    r.error(1, 1, "the front matter has no title (\"title: ...\", at most 30 characters)");
  book.width = r.width;

  // The body, checked character by character first so that every fault has its place.
  r.bodyFirstLine = static_cast<int>(closing) + 2;
  r.scanCharacters(r.bodyFirstLine, static_cast<int>(r.lines.size()), true);
  r.scanFailed = !r.errors.empty();
  std::string body;
  for (std::size_t k = closing + 1; k < r.lines.size(); ++k) (body += r.lines[k]) += '\n';
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(
      cmark_parse_document(body.data(), body.size(), CMARK_OPT_DEFAULT), cmark_node_free);
  r.children(doc.get(), "", "", true);

  // Limits of the finished lines.
  for (const OutLine& l : r.out) {
    const std::size_t w = expandedWidth(l.text);
    if (w > 255)
      r.error(l.line, l.column > 0 ? l.column : 1,
              "this makes a book line of " + std::to_string(w) +
                  " characters once expanded (tabs as 8), " + std::to_string(w - 255) +
                  " more than the 255 a line holds");
  }
  if (r.out.size() > MaxLines) {
    const OutLine& l = r.out[MaxLines];
    r.error(l.line, l.column > 0 ? l.column : 1,
            "the book has " + std::to_string(r.out.size()) + " lines, " +
                std::to_string(r.out.size() - MaxLines) +
                " more than the 16800 it can hold; line 16801 comes from here");
  }
  if (!r.errors.empty()) {
    errors = r.errors;
    return false;
  }
  std::size_t total = 0, overflowAt = r.out.size();
  for (std::size_t k = 0; k < r.out.size(); ++k) {
    book.text.push_back(r.out[k].text);
    book.sourceLines.push_back(r.out[k].line);
    book.spec.lines.push_back(storeLine(r.out[k].text));
    total += book.spec.lines.back().size() + 1;
    if (total > TextBlockSize && overflowAt == r.out.size()) overflowAt = k;
  }
  if (total > TextBlockSize) {
    const OutLine& l = r.out[overflowAt];
    r.error(l.line, l.column > 0 ? l.column : 1,
            "the text needs " + std::to_string(total) + " bytes, " +
                std::to_string(total - TextBlockSize) +
                " more than the 64512 of the text block; book line " +
                std::to_string(overflowAt + 1) + ", from here on, no longer fits");
  }
  errors = r.errors;
  return errors.empty();
}
