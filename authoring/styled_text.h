// Text on its way into book lines: PC characters with their emphasis and their place
// in the source, and where such text breaks into lines of a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

enum class Style : std::uint8_t { Plain, Bold, Italic, Underline };

// One character of a paragraph, with its emphasis and where it came from.
struct Cell {
  std::uint8_t ch = ' ';
  Style style = Style::Plain;
  bool hardBreak = false;
  int line = 0;
  int column = 0; // byte column in the source line, 1-based
};

// Columns a cell takes on the page (the reader shows a tab as 8 blanks).
unsigned cellWidth(const Cell& c);
unsigned cellsWidth(const std::vector<Cell>& cells, std::size_t from, std::size_t to);

// Word wrap: the [from, to) ranges of the lines that cells make at width avail. A
// word is a run of cells other than blank; blanks between two words stay inside a
// line and are dropped where it breaks; a hard break ends a line. A word wider than
// avail stands alone on its line, or with splitWords is cut to the width. A text
// with no words is one empty line.
std::vector<std::pair<std::size_t, std::size_t>> wrapCells(const std::vector<Cell>& cells,
                                                           unsigned avail, bool splitWords);
