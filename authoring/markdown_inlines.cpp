// The inline content of a Markdown block as cells of the book: text, emphasis, code
// spans, line breaks, links with their addresses, footnote references and the <u>
// tags of underline.
#include "authoring/source_reader.h"

#include <memory>

#include "authoring/raw_html.h"

// A link whose only text is its address, as an autolink has it (www.x.org,
// <http://x.y>, a mail address).
static bool isAddressText(cmark_node* link) {
  cmark_node* text = cmark_node_first_child(link);
  if (!text || cmark_node_next(text) || cmark_node_get_type(text) != CMARK_NODE_TEXT) return false;
  const std::string plain = cmark_node_get_literal(text) ? cmark_node_get_literal(text) : "";
  const std::string url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
  return !plain.empty() && (url == plain || "mailto:" + plain == url || "http://" + plain == url ||
                            "https://" + plain == url);
}

int SourceReader::nodeLine(cmark_node* n, int fallback) {
  const int l = cmark_node_get_start_line(n);
  return l > 0 ? l : fallback;
}

// Nodes the tree walk enters without leaving them: they have no children.
bool SourceReader::isLeaf(cmark_node* n) {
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
void SourceReader::inlines(cmark_node* parent, Style style, int styleDepth, int depth,
                           std::vector<Cell>& cells, InlineState& st, int& line, int& column) {
  struct Open {
    Style style;
    int styleDepth;
    int depth;
    cmark_node* link; // a link, whose text starts at cells[linkFrom]
    std::size_t linkFrom;
    Style linkStyle;
    bool image = false;   // an image, whose alt text starts at cells[linkFrom] with "["
    bool address = false; // a link whose text is its address (www.x.org/~me)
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
      if (o.image) {
        if (cells.size() == o.linkFrom + 1)
          cells.pop_back(); // no alt text: nothing to show
        else
          appendText("]", o.linkStyle, line, column, {}, cells);
      }
      if (o.link || o.image) markupEnds.push_back(cells.size());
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
        inner.address = isAddressText(n);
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
        // A book shows no pictures: the image's alt text stands for it, in brackets.
        noted(ImageNote, line, column);
        inner.image = true;
        inner.linkFrom = cells.size();
        appendText("[", here, line, column, {}, cells);
        break;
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
      inAddress = cur.address;
      appendText(cmark_node_get_literal(n), here, line, column, sourceFrom(line, column), cells);
      inAddress = false;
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
      markupEnds.push_back(cells.size());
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
      } else if (isBreakTag(tag)) {
        Cell c;
        c.hardBreak = true;
        c.line = line;
        cells.push_back(c);
      } else if (!tag.starts_with("<!--")) {
        // Not markup a book knows: the tag is left out, the text around it stays.
        noted(RawHtmlNote, line, column);
      }
      break;
    }
    default:
      break;
    }
  }
}

// After a link's text: its address in brackets, unless the text says it already.
void SourceReader::linkAddress(cmark_node* link, std::size_t from, Style style, int line,
                               int column, std::vector<Cell>& cells) {
  std::string plain;
  for (std::size_t k = from; k < cells.size(); ++k) plain += static_cast<char>(cells[k].ch);
  const std::string url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
  // An address written as itself (www.example.org, <http://x.y>, a mail address)
  // needs no second showing.
  if (url.empty() || url == plain || "mailto:" + plain == url || "http://" + plain == url ||
      "https://" + plain == url)
    return;
  // A place in the document (a converter's table of contents, a heading's own link):
  // the book has no such addresses.
  if (url.starts_with('#')) {
    const int at = cmark_node_get_start_column(link);
    noted(FragmentLinkNote, line, at > 0 ? at : column);
    return;
  }
  // The address as the author wrote it, after the link's text on the same line, or
  // in the reference definition that gives it: its characters have their places
  // there.
  int urlLine = line;
  std::string_view src = sourceLine(line);
  const std::size_t after = column >= 1 ? static_cast<std::size_t>(column - 1) : 0;
  std::size_t at = after < src.size() ? src.find(url, after) : std::string_view::npos;
  for (int ln = bodyFirstLine; at == std::string_view::npos && ln <= static_cast<int>(lines.size());
       ++ln) {
    const std::string_view l = sourceLine(ln);
    const std::size_t colon = l.find("]:");
    if (colon == std::string_view::npos || l.find_first_not_of(' ') > 3 ||
        l[l.find_first_not_of(' ')] != '[')
      continue;
    if (const std::size_t found = l.find(url, colon); found != std::string_view::npos) {
      urlLine = ln;
      src = l;
      at = found;
    }
  }
  appendText(" (", style, line, column, {}, cells);
  inAddress = true;
  if (at == std::string_view::npos)
    appendText(url, style, line, column, {}, cells);
  else
    appendText(url, style, urlLine, static_cast<int>(at) + 1, src.substr(at), cells);
  inAddress = false;
  appendText(")", style, line, column, {}, cells);
}

// A paragraph's characters, blanks between words made one blank.
std::vector<Cell> SourceReader::paragraphCells(cmark_node* block, Style style) {
  std::vector<Cell> all;
  InlineState st;
  int line = nodeLine(block, 1) + bodyFirstLine - 1;
  int column = cmark_node_get_start_column(block);
  markupEnds.clear();
  inlines(block, style, style == Style::Plain ? 0 : 1, 1, all, st, line, column);
  unwrapAttributes(all);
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
