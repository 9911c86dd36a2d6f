// A pipe table laid out for the page: columns as wide as their widest cell, aligned
// as the table's alignment row says, drawn with the PC's box-drawing characters. A
// table wider than the page stays wide (the reader scrolls sideways); one wider than
// a book line can hold has its widest columns narrowed and their cells wrapped.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/styled_text.h"

enum class ColumnAlign : std::uint8_t { Left, Centre, Right };

struct TableRow {
  std::vector<std::vector<Cell>> cells; // one text for each column, without breaks
  bool header = false;
};

// The lines of the drawn table, each at most maxWidth columns wide where the columns
// can be narrowed that far (one column each at the least). line and column are given
// to the box-drawing characters of each row.
std::vector<std::vector<Cell>> layOutTable(const std::vector<TableRow>& rows,
                                           const std::vector<ColumnAlign>& align,
                                           unsigned maxWidth);
