// pandoc's Markdown beyond CommonMark, as pandoc writes it from web pages and word
// processors: fenced div lines (::: {.section}) are taken away before the parser sees
// them, so that what they wrap reads as it would without them (a code block stays a
// code block); a definition (":   text" under its term) is set in under the term as
// a quotation is; attribute blocks ({#id .class}) after spans, links and code are
// left out, and a bracketed span ([text]{#id}) is its text. Each kind is one warning.
#include <algorithm>
#include <regex>

#include "authoring/source_reader.h"

namespace {

bool blank(std::string_view l) {
  return l.find_first_not_of(" \t") == std::string_view::npos;
}

std::size_t indentOf(std::string_view l) {
  std::size_t n = 0;
  for (const char c : l) {
    if (c == ' ')
      ++n;
    else if (c == '\t')
      n += 4 - n % 4;
    else
      break;
  }
  return n;
}

// The fence that opens or closes a fenced code block (``` or ~~~, up to 3 blanks in).
bool codeFence(std::string_view l, char& fenceChar, std::size_t& length) {
  const std::size_t at = l.find_first_not_of(' ');
  if (at == std::string_view::npos || at > 3 || (l[at] != '`' && l[at] != '~')) return false;
  std::size_t n = 0;
  while (at + n < l.size() && l[at + n] == l[at]) ++n;
  if (n < 3) return false;
  fenceChar = l[at];
  length = n;
  return true;
}

const std::regex DivLine(R"(^ {0,3}:{3,}\s*(\{[^}]*\}|[A-Za-z0-9_-]+)?\s*:*\s*$)");
const std::regex DefinitionLine(R"(^:( {1,3}|\t)\S.*)");

// pandoc's attributes: #id, .class, key=value, key="value".
const std::regex Attributes(
    R"(\{\s*((#[A-Za-z0-9_:.-]+|\.[A-Za-z0-9_-]+|[A-Za-z0-9_-]+=("[^"]*"|'[^']*'|[^\s"'}]+))\s*)+\})");

} // namespace

void SourceReader::unwrapPandocBlocks(int firstLine) {
  takenAway.assign(lines.size(), false);
  char fenceChar = 0;
  std::size_t fenceLength = 0;
  bool inCode = false;
  for (int ln = firstLine; ln <= static_cast<int>(lines.size()); ++ln) {
    std::string& l = lines[static_cast<std::size_t>(ln - 1)];
    char c = 0;
    std::size_t n = 0;
    if (codeFence(l, c, n)) {
      if (!inCode) {
        inCode = true;
        fenceChar = c;
        fenceLength = n;
      } else if (c == fenceChar && n >= fenceLength) {
        inCode = false;
      }
      continue;
    }
    if (inCode) continue;
    if (std::regex_match(l, DivLine)) {
      noted(DivNote, ln, static_cast<int>(l.find(':')) + 1);
      l.clear();
      takenAway[static_cast<std::size_t>(ln - 1)] = true;
      continue;
    }
    // A definition: its term on the line before (or before one blank line), its
    // further lines and paragraphs set in by 4 blanks.
    const int before =
        ln - 1 >= firstLine && blank(lines[static_cast<std::size_t>(ln - 2)]) ? ln - 2 : ln - 1;
    if (before < firstLine || blank(lines[static_cast<std::size_t>(before - 1)]) ||
        !std::regex_match(l, DefinitionLine))
      continue;
    noted(DefinitionNote, ln, 1);
    l[0] = '>';
    for (int next = ln + 1; next <= static_cast<int>(lines.size()); ++next) {
      std::string& m = lines[static_cast<std::size_t>(next - 1)];
      if (blank(m)) {
        int k = next + 1;
        while (k <= static_cast<int>(lines.size()) && blank(lines[static_cast<std::size_t>(k - 1)]))
          ++k;
        if (k > static_cast<int>(lines.size()) ||
            indentOf(lines[static_cast<std::size_t>(k - 1)]) < 4)
          break;
        m = ">";
      } else if (indentOf(m) >= 4 && m[0] == ' ') {
        m[0] = '>';
      } else {
        break;
      }
      ln = next;
    }
  }
}

void SourceReader::unwrapAttributes(std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& c : cells) text += c.hardBreak ? '\n' : static_cast<char>(c.ch);
  std::vector<bool> drop(cells.size(), false);
  bool any = false;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), Attributes);
       it != std::sregex_iterator(); ++it) {
    const auto at = static_cast<std::size_t>(it->position());
    const auto length = static_cast<std::size_t>(it->length());
    // Right after a bracketed span, a link, an image or a code span; braces after a
    // word are text ("# Sets{#a}"), and a heading's own block ("# Title {#id}") is
    // the heading's to read.
    const bool attached =
        at > 0 && (text[at - 1] == ']' ||
                   std::find(markupEnds.begin(), markupEnds.end(), at) != markupEnds.end());
    if (!attached || it->str().find("menu=") != std::string::npos) continue;
    noted(AttributesNote, cells[at].line, cells[at].column);
    any = true;
    for (std::size_t k = at; k < at + length; ++k) drop[k] = true;
    // A bracketed span: the brackets around its text go too.
    if (text[at - 1] == ']') {
      int depth = 0;
      for (std::size_t k = at - 1; k > 0; --k) {
        const char ch = text[k - 1];
        if (ch == ']') {
          ++depth;
        } else if (ch == '[') {
          if (depth == 0) {
            drop[k - 1] = drop[at - 1] = true;
            break;
          }
          --depth;
        }
      }
    }
  }
  if (!any) return;
  std::vector<Cell> kept;
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (!drop[k]) kept.push_back(cells[k]);
  cells = std::move(kept);
}
