// Word wrap over styled PC characters.
#include "authoring/styled_text.h"

#include "book/text_block.h"

unsigned cellWidth(const Cell& c) {
  return c.ch == TabCode ? 8 : 1;
}

unsigned cellsWidth(const std::vector<Cell>& cells, std::size_t from, std::size_t to) {
  unsigned w = 0;
  for (std::size_t k = from; k < to; ++k) w += cellWidth(cells[k]);
  return w;
}

std::vector<std::pair<std::size_t, std::size_t>> wrapCells(const std::vector<Cell>& cells,
                                                           unsigned avail, bool splitWords) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  const std::size_t n = cells.size();
  const auto blank = [&](std::size_t k) { return !cells[k].hardBreak && cells[k].ch == ' '; };
  std::size_t i = 0;
  while (true) {
    while (i < n && blank(i)) ++i;
    if (i >= n) break;
    if (cells[i].hardBreak) { // a hard break with no words before it: an empty line
      lines.emplace_back(i, i);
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
      while (e < n && !cells[e].hardBreak && cells[e].ch != ' ') wordWidth += cellWidth(cells[e++]);
      if (end != start && used + sepWidth + wordWidth > avail) break;
      if (end == start && splitWords && wordWidth > avail) {
        // Cut the word: as much of it as fits (at least one character).
        e = w;
        unsigned part = 0;
        while (e < n && cells[e].ch != ' ' && !cells[e].hardBreak &&
               (e == w || part + cellWidth(cells[e]) <= avail))
          part += cellWidth(cells[e++]);
        end = e;
        break;
      }
      used += (end == start ? 0 : sepWidth) + wordWidth;
      end = e;
    }
    lines.emplace_back(start, end);
    i = end;
    while (i < n && blank(i)) ++i;
    if (i < n && cells[i].hardBreak) ++i; // the break that ended this line
  }
  if (lines.empty()) lines.emplace_back(0, 0);
  return lines;
}
