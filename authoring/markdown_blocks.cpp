// The Markdown blocks of a source as book lines: paragraphs wrapped to the width,
// headings and section starts, lists, quotations, verbatim blocks, HTML blocks, pipe
// tables and footnotes, with the empty lines between them as the source has them.
#include "authoring/source_reader.h"

#include <cmark-gfm-core-extensions.h>

#include <algorithm>
#include <set>

#include "authoring/book_format.h"
#include "authoring/cp437_map.h"
#include "authoring/raw_html.h"
#include "authoring/table_layout.h"
#include "book/book_header.h"

// Writes cells as one book line: format codes at every change of emphasis, closed at
// the line's end.
void SourceReader::emit(const std::string& prefix, const std::vector<Cell>& cells, std::size_t from,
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

void SourceReader::emitPlain(std::string text, int line, int column) {
  out.push_back({std::move(text), line, column});
}

// Word wrap to the width, less the indent of the first line.
void SourceReader::wrap(const std::vector<Cell>& cells, std::string& first, const std::string& rest,
                        int line) {
  const unsigned avail = width > first.size() ? static_cast<unsigned>(width - first.size()) : 1;
  for (const auto& [from, to] : wrapCells(cells, avail, false)) {
    emit(first, cells, from, to, from == to && from < cells.size() ? cells[from].line : line, 0);
    first = rest;
  }
}

const char* SourceReader::blankChars() const {
  return quoteDepth > 0 ? " \t\r>" : " \t\r";
}

// The blank lines just before a block, back to the block before it or to a line
// that the Markdown takes away (a link or footnote definition).
int SourceReader::blankLinesBetween(int prevEnd, int nextStart) const {
  int blanks = 0;
  bool blankAfter = false, takenSince = false;
  for (int l = nextStart - 1; l > prevEnd; --l) {
    if (l < 1 || l > static_cast<int>(lines.size())) continue;
    // A line taken out (a fenced div's) is no line of the book; blank lines on both
    // sides of it are one gap, as they would be without it.
    if (takenAway[static_cast<std::size_t>(l - 1)]) {
      takenSince = true;
      continue;
    }
    // In a quotation, a line of nothing but its ">" marks is blank too.
    const std::string_view s = lines[static_cast<std::size_t>(l - 1)];
    if (s.find_first_not_of(blankChars()) != std::string_view::npos) break;
    if (!(blankAfter && takenSince)) ++blanks;
    blankAfter = true;
    takenSince = false;
  }
  return blanks;
}

int SourceReader::fileLine(cmark_node* n) const {
  return cmark_node_get_start_line(n) + bodyFirstLine - 1;
}

// The last line of a block that is not blank, nor only quotation marks (cmark counts
// blank lines after an indented code block or a list as the block's own).
int SourceReader::fileEndLine(cmark_node* n) const {
  int end = cmark_node_get_end_line(n) + bodyFirstLine - 1;
  const int start = fileLine(n);
  while (end > start && end <= static_cast<int>(lines.size()) &&
         lines[static_cast<std::size_t>(end - 1)].find_first_not_of(blankChars()) ==
             std::string_view::npos)
    --end;
  return end;
}

void SourceReader::children(cmark_node* parent, std::string first, const std::string& rest,
                            bool top) {
  // Quotations and lists nested so deep that their indent alone is wider than a
  // line can hold: nothing inside could be stored, and descending further would
  // only use up the stack.
  if (rest.size() > MaxLineChars) {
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
    // Footnotes come after the text, in a section of their own, "Notes", each set
    // apart by one empty line.
    if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) {
      blanks = 1;
      if (top && !notesSection) {
        notesSection = true;
        sectionStart(NotesHeading, NotesHeading, start, 0);
      }
    }
    for (int k = 0; k < blanks; ++k) emitPlain("", start);
    block(n, emitted ? rest : first, rest, top, start);
    emitted = true;
    prevEnd = fileEndLine(n);
  }
  if (!emitted && !first.empty() && first != rest) emitPlain(first, fileLine(parent));
}

void SourceReader::block(cmark_node* n, std::string first, const std::string& rest, bool top,
                         int start) {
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
    // A comment is the author's note and is left out; tags are not markup a book
    // knows and are left out too, with a warning. The text between them is the
    // author's, kept as it stands, line for line.
    const std::string literal = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    int line = start, unclosedLine = -1, unclosedByte = -1;
    const std::vector<std::string> kept = withoutComments(literal, unclosedLine, unclosedByte);
    // A comment that never closes runs to the end of the book: all of it would vanish.
    if (unclosedLine >= 0) {
      const std::string_view l = sourceLine(start + unclosedLine);
      const std::size_t opens = l.find("<!--", static_cast<std::size_t>(unclosedByte));
      error(start + unclosedLine, static_cast<int>(opens == std::string_view::npos ? 0 : opens) + 1,
            "this HTML comment has no closing -->, so the rest of the book (" +
                std::to_string(cmark_node_get_end_line(n) - cmark_node_get_start_line(n) + 1 -
                               unclosedLine) +
                " lines) would be left out with it: close it");
    }
    for (const std::string& l : kept) {
      std::vector<std::size_t> tagsAt;
      std::string text = withoutTags(l, tagsAt);
      const std::string_view src = sourceLine(line);
      const std::size_t shift = src.ends_with(l) ? src.size() - l.size() : 0;
      for (const std::size_t at : tagsAt)
        noted(RawHtmlNote, line, static_cast<int>(shift + at) + 1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      if (!text.empty() && text.find_first_not_of(" \t") != std::string::npos) {
        codeLines(text, first, rest, line, cmark_node_get_start_column(n));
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
// One pass gathers every label the text refers to ("[^label]" not followed by ":"),
// a second finds the definitions of others.
void SourceReader::unreferencedFootnotes(int firstLine) {
  const auto labelAt = [](std::string_view l, std::size_t from) {
    const std::size_t end = l.find_first_of(" \t[]", from);
    return end == std::string_view::npos || l[end] != ']' ? std::string_view()
                                                          : l.substr(from, end - from);
  };
  std::set<std::string_view> referred;
  for (int ln = firstLine; ln <= static_cast<int>(lines.size()); ++ln) {
    const std::string_view l = sourceLine(ln);
    for (std::size_t k = l.find("[^"); k != std::string_view::npos; k = l.find("[^", k + 2)) {
      const std::string_view label = labelAt(l, k + 2);
      const std::size_t after = k + 2 + label.size() + 1;
      if (!label.empty() && (after >= l.size() || l[after] != ':')) referred.insert(label);
    }
  }
  for (int ln = firstLine; ln <= static_cast<int>(lines.size()); ++ln) {
    const std::string_view l = sourceLine(ln);
    const std::size_t at = l.find_first_not_of(' ');
    if (at == std::string_view::npos || at > 3 || !l.substr(at).starts_with("[^")) continue;
    const std::string_view label = labelAt(l, at + 2);
    if (label.empty() || !l.substr(at + 2 + label.size()).starts_with("]:")) continue;
    if (!referred.contains(label))
      warn(ln, static_cast<int>(at) + 1,
           "the footnote [^" + std::string(label) +
               "] is never referred to in the text, so the book leaves it out");
  }
}

// The lines of HTML with its comments taken out (a comment's lines left empty).
std::vector<std::string> SourceReader::withoutComments(std::string_view html, int& unclosedLine,
                                                       int& unclosedByte) {
  std::vector<std::string> out(1);
  bool inComment = false;
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < html.size();) {
    if (!inComment && html.substr(k).starts_with("<!--")) {
      inComment = true;
      unclosedLine = static_cast<int>(out.size()) - 1;
      unclosedByte = static_cast<int>(k - lineStart);
      k += 4;
    } else if (inComment && html.substr(k).starts_with("-->")) {
      inComment = false;
      k += 3;
    } else {
      if (html[k] == '\n') {
        out.emplace_back();
        lineStart = k + 1;
      } else if (!inComment)
        out.back() += html[k];
      ++k;
    }
  }
  if (out.back().empty()) out.pop_back();
  if (!inComment) unclosedLine = unclosedByte = -1;
  return out;
}

// A pipe table, drawn with box-drawing characters; emphasis in its cells is kept.
void SourceReader::table(cmark_node* n, const std::string& first, const std::string& rest,
                         int start) {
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
    const std::size_t written = sourceCellCount(sourceFrom(line, cmark_node_get_start_column(row)));
    if (written > columns)
      error(line, cmark_node_get_start_column(row),
            "this table row has " + std::to_string(written) + " cells, " +
                std::to_string(written - columns) + " more than the " + std::to_string(columns) +
                " columns of the header row; add them to the header row, or join the cells");
    rows.push_back(std::move(tr));
  }
  const std::size_t indent = std::max(first.size(), rest.size());
  const unsigned maxWidth =
      indent < MaxLineChars - 1 ? static_cast<unsigned>(MaxLineChars - indent) : 1;
  // Each column takes 4 characters at the least: "| x " and the closing "|".
  if (columns > (maxWidth - 1) / 4) {
    error(start, cmark_node_get_start_column(n),
          "this table has " + std::to_string(columns) + " columns; at most " +
              std::to_string((maxWidth - 1) / 4) +
              " fit in a book line, even with one character in each");
    return;
  }
  // The narrowing measures characters, and each start or end of emphasis in a line
  // takes a place in it too: a table with emphasis is laid out narrower until its
  // lines, codes placed, fit.
  unsigned room = maxWidth;
  const unsigned least = 4u * columns + 1u;
  std::vector<std::vector<Cell>> drawn = layOutTable(rows, align, room);
  for (;;) {
    unsigned widest = 0;
    for (const std::vector<Cell>& l : drawn) widest = std::max(widest, codedWidth(l));
    if (widest <= maxWidth || room <= least) break;
    room = std::max(least, room - std::min(room, widest - maxWidth));
    drawn = layOutTable(rows, align, room);
  }
  std::string prefix = first;
  for (const std::vector<Cell>& l : drawn) {
    emit(prefix, l, 0, l.size(), start, cmark_node_get_start_column(n));
    prefix = rest;
  }
}

// The columns a line of cells takes once emit has placed its emphasis codes.
unsigned SourceReader::codedWidth(const std::vector<Cell>& cells) {
  unsigned codes = 0;
  Style cur = Style::Plain;
  for (const Cell& c : cells) {
    if (c.style == cur) continue;
    codes += (cur != Style::Plain ? 1u : 0u) + (c.style != Style::Plain ? 1u : 0u);
    cur = c.style;
  }
  if (cur != Style::Plain) ++codes;
  return cellsWidth(cells, 0, cells.size()) + codes;
}

// The cells of a table row as its source line has them: separated by "|" (not
// "\|"), with a "|" at either end not counted.
std::size_t SourceReader::sourceCellCount(std::string_view row) {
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

void SourceReader::heading(cmark_node* n, const std::string& first, const std::string& rest,
                           bool top, int start) {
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
  markupEnds.clear();
  inlines(n, Style::Plain, 0, 1, cells, st, line, col);
  unwrapAttributes(cells);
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
    if (menu.size() > MaxMenuItemChars)
      error(start, column,
            "the menu name \"" + pcToUtf8(menu.substr(0, MaxMenuItemChars)) + "...\" has " +
                std::to_string(menu.size()) + " characters; a menu item holds at most " +
                std::to_string(MaxMenuItemChars));
  } else if (item.size() > MaxMenuItemChars) {
    error(start, column,
          "the heading \"" + pcToUtf8(item.substr(0, MaxMenuItemChars)) + "...\" has " +
              std::to_string(item.size()) + " characters; a menu item holds at most " +
              std::to_string(MaxMenuItemChars) +
              ": give the section a shorter menu "
              "name by ending the heading with {menu=\"Short name\"}");
  }
  sectionStart(item, menu, start, column);
}

// A section's mark line and its heading in bold, with its menu item.
void SourceReader::sectionStart(const std::string& item, const std::string& menu, int line,
                                int column) {
  emitPlain("~", line, column);
  BookSection s;
  s.menuItem = menu.substr(0, MaxMenuItemChars);
  s.firstLine = static_cast<std::uint16_t>(out.size() + 1 <= 0xFFFF ? out.size() + 1 : 0xFFFF);
  book->spec.sections.push_back(s);
  book->headingLines.push_back(out.size());
  std::string text;
  text += static_cast<char>(BoldOn);
  text += item;
  text += static_cast<char>(BoldOff);
  emitPlain(text, line, column);
}

// Reads and takes off a trailing {...} block of a heading's cells.
HeadingAttributes SourceReader::headingAttributes(std::vector<Cell>& cells, int line, int column) {
  std::string text;
  for (const Cell& c : cells) text += c.hardBreak ? ' ' : static_cast<char>(c.ch);
  HeadingAttributes attributes;
  std::string why;
  const std::size_t cut = findHeadingAttributes(text, attributes, why);
  if (!why.empty()) error(line, column, why);
  if (cut != std::string::npos) cells.resize(cut);
  return attributes;
}

std::string SourceReader::trimmedText(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& c : cells) text += c.hardBreak ? ' ' : static_cast<char>(c.ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

void SourceReader::codeBlock(cmark_node* n, std::string first, const std::string& rest, int start) {
  // A fenced block starts on its fence line; an indented one on its first text line.
  int fenceLength = 0, fenceOffset = 0;
  char fenceChar = 0;
  const bool fenced = cmark_node_get_fenced(n, &fenceLength, &fenceOffset, &fenceChar) != 0;
  const std::string literal = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
  codeLines(literal, first, rest, start + (fenced ? 1 : 0), cmark_node_get_start_column(n));
}

// Lines kept as they stand, one book line for each line of the literal text.
void SourceReader::codeLines(const std::string& literal, std::string first, const std::string& rest,
                             int line, int column) {
  std::size_t pos = 0;
  while (pos < literal.size()) {
    std::size_t end = literal.find('\n', pos);
    if (end == std::string::npos) end = literal.size();
    // Each line of the block is the end of its source line (after the indent or the
    // quotation marks before it), and its characters have their places there.
    const std::string_view piece = std::string_view(literal).substr(pos, end - pos);
    const std::string_view src = sourceLine(line);
    const int at = src.ends_with(piece) ? static_cast<int>(src.size() - piece.size()) + 1 : column;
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
