// Pipe tables in box-drawing characters:
//   ┌──────┬───────┐
//   │ bird │ count │
//   ├──────┼───────┤
//   │ owl  │    12 │
//   └──────┴───────┘
// Rows of wrapped cells are set apart by a rule between them.
#include "authoring/table_layout.h"

#include <algorithm>
#include <tuple>

namespace {

// Code page 437 codes of the box-drawing characters.
constexpr std::uint8_t Horizontal = 196, Vertical = 179;
// The two ends of a horizontal rule and the piece where it meets a column border; rule() fills the
// stretches between them.
struct Rule {
  std::uint8_t left, cross, right;
};
constexpr Rule TopRule{218, 194, 191}, MiddleRule{195, 197, 180}, BottomRule{192, 193, 217};

Cell boxCell(std::uint8_t ch, int line) {
  Cell c;
  c.ch = ch;
  c.line = line;
  return c;
}

std::vector<Cell> rule(const Rule& r, const std::vector<unsigned>& widths, int line) {
  std::vector<Cell> out{boxCell(r.left, line)};
  for (std::size_t k = 0; k < widths.size(); ++k) {
    // The 2 covers the blank on each side of a cell's text. Widths 4 and 5 give 1 + 6 + 1 + 7 + 1
    // = 16 cells, the same as total() counts.
    out.insert(out.end(), widths[k] + 2, boxCell(Horizontal, line));
    out.push_back(boxCell(k + 1 < widths.size() ? r.cross : r.right, line));
  }
  return out;
}

// An empty cell carries no place, so the first cell with text gives the row's line; a row without
// text gives 0.
int rowLine(const TableRow& row) {
  for (const std::vector<Cell>& c : row.cells)
    if (!c.empty()) return c.front().line;
  return 0;
}

} // namespace

std::vector<std::vector<Cell>> layOutTable(const std::vector<TableRow>& rows,
                                           const std::vector<ColumnAlign>& align,
                                           unsigned maxWidth) {
  // The alignment list sets the number of columns: cells beyond it are not drawn, and missing ones
  // are drawn blank.
  const std::size_t columns = align.size();
  std::vector<unsigned> widths(columns, 1);
  for (const TableRow& row : rows)
    for (std::size_t k = 0; k < columns && k < row.cells.size(); ++k)
      widths[k] = std::max(widths[k], cellsWidth(row.cells[k], 0, row.cells[k].size()));
  // "│ " before each column and " │" after the last: 3 columns each, and 1.
  const auto total = [&] {
    unsigned t = 1;
    for (const unsigned w : widths) t += w + 3;
    return t;
  };
  bool narrowed = false;
  while (total() > maxWidth) {
    // Takes one column off the widest at a time, the first of equals. Widths 10 and 6 with
    // maxWidth 17 start at a total of 23 and end as 5 and 5.
    const auto widest = std::max_element(widths.begin(), widths.end());
    // Without this stop the loop would not end when maxWidth is less than the table needs with
    // each column one wide.
    if (widest == widths.end() || *widest <= 1) break;
    --*widest;
    narrowed = true;
  }

  std::vector<std::vector<Cell>> lines;
  const int firstLine = rows.empty() ? 0 : rowLine(rows.front());
  lines.push_back(rule(TopRule, widths, firstLine));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const TableRow& row = rows[r];
    const int line = rowLine(row);
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> parts(columns);
    std::size_t height = 1;
    // cellText returns a reference, so a missing cell needs an empty text that outlives the call.
    static const std::vector<Cell> empty;
    const auto cellText = [&](std::size_t k) -> const std::vector<Cell>& {
      return k < row.cells.size() ? row.cells[k] : empty;
    };
    for (std::size_t k = 0; k < columns; ++k) {
      // Splitting words keeps a long word from pushing a narrowed column past its border.
      parts[k] = wrapCells(cellText(k), widths[k], true);
      height = std::max(height, parts[k].size());
    }
    for (std::size_t h = 0; h < height; ++h) {
      std::vector<Cell> out{boxCell(Vertical, line)};
      for (std::size_t k = 0; k < columns; ++k) {
        const std::vector<Cell>& text = cellText(k);
        std::size_t from = 0, to = 0;
        // A cell with fewer lines than its row keeps the empty range 0 to 0 and is padded to full
        // width, so the borders stay in line.
        if (h < parts[k].size()) std::tie(from, to) = parts[k][h];
        const unsigned used = cellsWidth(text, from, to);
        // A tab is 8 wide and cannot be cut, so used can exceed a narrowed column; the test keeps
        // the unsigned difference from wrapping round.
        const unsigned space = widths[k] > used ? widths[k] - used : 0;
        // When centring, an odd blank goes to the right: a space of 3 gives 1 before and 2 after.
        const unsigned before = align[k] == ColumnAlign::Right    ? space
                                : align[k] == ColumnAlign::Centre ? space / 2
                                                                  : 0;
        out.push_back(boxCell(' ', line));
        out.insert(out.end(), before, boxCell(' ', line));
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from),
                   text.begin() + static_cast<std::ptrdiff_t>(to));
        out.insert(out.end(), space - before, boxCell(' ', line));
        out.push_back(boxCell(' ', line));
        out.push_back(boxCell(Vertical, line));
      }
      lines.push_back(std::move(out));
    }
    const bool last = r + 1 == rows.size();
    // Once columns are narrowed a row may take several lines, so rules then part all rows, not
    // just the header from the rest.
    if (!last && (row.header || narrowed)) lines.push_back(rule(MiddleRule, widths, line));
  }
  lines.push_back(rule(BottomRule, widths, rows.empty() ? 0 : rowLine(rows.back())));
  return lines;
}
