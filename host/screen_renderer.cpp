// The screen renderer.
#include "host/screen_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/cp437.h"

namespace {

// PC colour numbers (blue is 1, red 4) and ANSI colour numbers (red is 1, blue 4).
constexpr int PcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Changed cells closer than this are sent in one span: rewriting a few unchanged cells
// costs less than a cursor move.
constexpr int MergeGap = 6;
// Runs of blanks at least this long are erased (ECH) rather than written: at the end
// of a span, or followed by a cursor move past them.
constexpr int EraseAtEnd = 6;
constexpr int EraseInside = 11;
constexpr int EraseLineEnd = 4;

constexpr int ScreenColumns = 80;
constexpr std::size_t RowBytes = 160; // of video memory: character and attribute per cell
constexpr int NoticeMargin = 1;       // blanks on either side of the too-small notice

void appendNumber(std::string& out, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  out += buf;
}

bool isBlank(std::uint8_t ch) {
  return ch == ' ' || ch == 0;
}

// A hash of a row's 160 bytes, eight at a time.
std::uint64_t rowHash(const std::uint8_t* row) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < RowBytes; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, row + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

} // namespace

ScreenRenderer::ScreenRenderer(const TerminalCaps& caps, int screenRows)
    : caps_(caps), rows_(screenRows) {
  for (int c = 0; c < 256; ++c) {
    if (caps_.utf8)
      appendUtf8(glyphs_[c], Cp437ToUnicode[c]);
    else
      glyphs_[c] = std::string(1, Cp437ToAscii[c]);
    for (const bool blink : {false, true})
      pens_[blink][c] = penOf(static_cast<std::uint8_t>(c), blink);
  }
  resize(screenRows, ScreenColumns);
}

void ScreenRenderer::resize(int terminalRows, int terminalColumns) {
  termRows_ = std::max(terminalRows, 1);
  termColumns_ = std::max(terminalColumns, 1);
  if (clipped()) {
    // Only the notice: a part of the screen would invite keys typed blind.
    visibleRows_ = 0;
    visibleColumns_ = 0;
  } else {
    visibleRows_ = rows_;
    visibleColumns_ = ScreenColumns;
  }
  forget();
}

void ScreenRenderer::forget() {
  shownRows_.resize(static_cast<std::size_t>(rows_));
  rowSlot_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    rowSlot_[static_cast<std::size_t>(r)] = r;
    std::fill(std::begin(shown(r).cells), std::end(shown(r).cells), Unknown);
    shown(r).exact = false;
  }
  scrolls_.clear();
  clearFirst_ = true;
  penKnown_ = false;
  curRow_ = curColumn_ = -1;
  cursorVisible_ = -1;
  cursorShape_ = -1;
}

bool ScreenRenderer::clipped() const {
  return termColumns_ < ScreenColumns || termRows_ < rows_;
}

std::vector<std::string> ScreenRenderer::tooSmallNotice() const {
  // Words, and sizes that are never broken over two rows.
  const std::string words[] = {"Window",
                               "too",
                               "small:",
                               "needs",
                               std::to_string(ScreenColumns) + " x " + std::to_string(rows_) + ",",
                               "has",
                               std::to_string(termColumns_) + " x " + std::to_string(termRows_)};
  // A blank on either side when the window has room for it.
  const int room = termColumns_ - NoticeMargin * 2;
  const auto width = static_cast<std::size_t>(room >= 8 ? room : termColumns_);
  std::vector<std::string> lines(1);
  for (const std::string& word : words) {
    std::string& line = lines.back();
    if (!line.empty() && line.size() + 1 + word.size() <= width)
      line += " " + word;
    else if (line.empty())
      line = word.substr(0, width);
    else
      lines.push_back(word.substr(0, width));
  }
  if (lines.size() > static_cast<std::size_t>(termRows_))
    lines.resize(static_cast<std::size_t>(termRows_));
  return lines;
}

void ScreenRenderer::scrolled(int left, int top, int right, int bottom, bool down) {
  scrolls_.push_back({left, top, right, bottom, down});
}

void ScreenRenderer::bell() {
  pendingBell_ = true;
}

ScreenRenderer::Pen ScreenRenderer::penOf(std::uint8_t attr, bool blinkEnabled) const {
  Pen p;
  if (caps_.mono) {
    // The monochrome adapter: black, normal, intense, underlined and reverse.
    const int low = attr & 0x77;
    if (low == 0x00) {
      p.fg = 0;
      p.bg = 0;
    } else if (low == 0x70) {
      p.fg = (attr & 0x08) ? 8 : 0;
      p.bg = (!blinkEnabled && (attr & 0x80)) ? 15 : 7;
    } else {
      p.fg = (attr & 0x08) ? 15 : 7;
      p.bg = 0;
      p.underline = (attr & 0x07) == 1;
    }
  } else {
    p.fg = PcToAnsi[attr & 0x0F];
    p.bg = PcToAnsi[(attr >> 4) & (blinkEnabled ? 0x07 : 0x0F)];
  }
  p.blink = blinkEnabled && (attr & 0x80);
  if (caps_.colours < 16) {
    if (p.fg >= 8) {
      p.fg -= 8;
      p.bold = true;
    }
    if (p.bg >= 8) p.bg -= 8;
  }
  return p;
}

void ScreenRenderer::setPen(const Pen& p) {
  if (penKnown_ && p == pen_) return;
  const bool reset = !penKnown_ || (pen_.bold && !p.bold) || (pen_.blink && !p.blink) ||
                     (pen_.underline && !p.underline);
  const Pen from = reset ? Pen{} : pen_;
  std::string codes;
  auto add = [&codes](int n) {
    if (!codes.empty()) codes += ';';
    appendNumber(codes, n);
  };
  if (reset) add(0);
  if (p.bold && !from.bold) add(1);
  if (p.underline && !from.underline) add(4);
  if (p.blink && !from.blink) add(5);
  if (p.fg != from.fg && p.fg >= 0) add(p.fg < 8 ? 30 + p.fg : 90 + p.fg - 8);
  if (p.bg != from.bg && p.bg >= 0) add(p.bg < 8 ? 40 + p.bg : 100 + p.bg - 8);
  out_ += "\x1b[";
  out_ += codes;
  out_ += 'm';
  pen_ = p;
  penKnown_ = true;
}

void ScreenRenderer::moveTo(int row, int column) {
  if (curRow_ == row && curColumn_ == column) return;
  if (curRow_ >= 0 && curColumn_ >= 0) {
    if (row == curRow_ && column == 0) {
      out_ += '\r';
    } else if (row == curRow_ + 1 && column == 0) {
      out_ += "\r\n";
    } else if (row == curRow_ && column > curColumn_ && column - curColumn_ < 10) {
      out_ += "\x1b[";
      if (column - curColumn_ > 1) appendNumber(out_, column - curColumn_);
      out_ += 'C';
    } else {
      curRow_ = -1;
    }
  } else {
    curRow_ = -1;
  }
  if (curRow_ < 0) {
    out_ += "\x1b[";
    appendNumber(out_, row + 1);
    if (column > 0) {
      out_ += ';';
      appendNumber(out_, column + 1);
    }
    out_ += 'H';
  }
  curRow_ = row;
  curColumn_ = column;
}

void ScreenRenderer::scrollRows(int top, int bottom, int count, bool down,
                                const std::uint8_t* memory) {
  // The lines the terminal opens are blank in the colours in force (back colour erase):
  // on a terminal exactly 80 columns wide, those of the blanks the first opened row now
  // holds (the page's, mostly, so its rows need no erasing); on a wider one the
  // terminal's default colours, which the cells beyond column 80 must keep.
  const int opened = down ? top : bottom + 1 - count;
  const std::uint8_t openAttr =
      memory[static_cast<std::size_t>(opened) * RowBytes + (ScreenColumns - 1) * 2 + 1];
  const bool pageColoured = caps_.backColourErase && termColumns_ == ScreenColumns &&
                            !pens_[blinkShown_][openAttr].underline;
  if (pageColoured) {
    setPen(pens_[blinkShown_][openAttr]);
  } else {
    out_ += "\x1b[m";
    pen_ = Pen{};
    penKnown_ = true;
  }
  out_ += "\x1b[";
  appendNumber(out_, top + 1);
  out_ += ';';
  appendNumber(out_, bottom + 1);
  out_ += 'r';
  curRow_ = curColumn_ = -1;
  moveTo(top, 0);
  out_ += "\x1b[";
  if (count > 1) appendNumber(out_, count);
  out_ += down ? 'L' : 'M';
  out_ += "\x1b[r";
  curRow_ = curColumn_ = 0; // resetting the region homes the cursor
  const auto first = rowSlot_.begin() + top, end = rowSlot_.begin() + bottom + 1;
  if (down) {
    std::rotate(first, end - count, end);
    markOpened(top, top + count - 1, pageColoured, openAttr);
  } else {
    std::rotate(first, first + count, end);
    markOpened(bottom + 1 - count, bottom, pageColoured, openAttr);
  }
}

void ScreenRenderer::markOpened(int first, int last, bool blankIn, std::uint8_t attr) {
  for (int r = first; r <= last; ++r) {
    ShownRow& row = shown(r);
    row.exact = blankIn;
    std::fill(std::begin(row.cells), std::end(row.cells),
              blankIn ? static_cast<std::uint32_t>(attr) << 8 | ' ' : Unknown);
    if (!blankIn) continue;
    for (std::size_t i = 0; i < RowBytes; i += 2) {
      row.bytes[i] = ' ';
      row.bytes[i + 1] = attr;
    }
  }
}

bool ScreenRenderer::rowShows(int row, const std::uint8_t* rowMemory) const {
  const ShownRow& r = shown(row);
  return r.exact && std::memcmp(rowMemory, r.bytes, RowBytes) == 0;
}

bool ScreenRenderer::applyScrolls(const std::uint8_t* memory) {
  const bool usable = caps_.scrollRegion && !clipped();
  bool any = false;
  for (std::size_t i = 0; i < scrolls_.size();) {
    const RendererScroll s = scrolls_[i];
    std::size_t n = 1;
    while (i + n < scrolls_.size() && scrolls_[i + n].left == s.left &&
           scrolls_[i + n].top == s.top && scrolls_[i + n].right == s.right &&
           scrolls_[i + n].bottom == s.bottom && scrolls_[i + n].down == s.down)
      ++n;
    i += n;
    const int top = s.top - 1, bottom = s.bottom - 1;
    if (!usable || s.left != 1 || s.right != ScreenColumns || top < 0 || bottom >= rows_ ||
        top >= bottom)
      continue; // the changed cells are drawn instead
    scrollRows(top, bottom, std::min(static_cast<int>(n), bottom - top + 1), s.down, memory);
    any = true;
  }
  scrolls_.clear();
  return any;
}

void ScreenRenderer::detectScroll(const std::uint8_t* memory) {
  if (!caps_.scrollRegion || clipped()) return;
  const auto rows = static_cast<std::size_t>(rows_);
  std::vector<std::uint8_t> same(rows);
  int differing = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    same[r] = rowShows(static_cast<int>(r), memory + r * RowBytes);
    differing += !same[r];
  }
  if (differing < 3) return;
  // Each row of the screen and of what the terminal shows, by a hash of its bytes (a
  // row the terminal shows with unknown cells matches nothing); a collision only costs
  // bytes, since every cell is still compared before it is drawn.
  std::vector<std::uint64_t> now(rows), was(rows);
  std::vector<int> cost(rows);
  std::vector<std::pair<std::uint64_t, int>> known; // was-hashes of exactly known rows
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* mem = memory + r * RowBytes;
    now[r] = rowHash(mem);
    if (shown(static_cast<int>(r)).exact) {
      was[r] = rowHash(shown(static_cast<int>(r)).bytes);
      known.emplace_back(was[r], static_cast<int>(r));
    }
    int lastUsed = ScreenColumns;
    while (lastUsed > 0 && isBlank(mem[(lastUsed - 1) * 2])) --lastUsed;
    cost[r] = lastUsed + 8; // about what drawing the row costs
  }
  // Row r now matches what row `from` showed.
  auto matches = [&](int r, int from) {
    const auto f = static_cast<std::size_t>(from);
    return shown(from).exact && now[static_cast<std::size_t>(r)] == was[f];
  };
  // The shifts worth trying: those that bring some changed row's new contents from where
  // the terminal shows them now (positive: the rows move up), counted by the rows they
  // bring. Contents shown on many rows (blank rows) are counted last, within a budget,
  // so that the work stays in proportion to the rows; the most counted are tried.
  constexpr std::size_t MostShifts = 16;
  const std::size_t budget = rows * 16;
  std::sort(known.begin(), known.end());
  struct Match {
    std::size_t count;
    int row;
    std::size_t first; // in known
  };
  std::vector<Match> matchesOf;
  for (std::size_t r = 0; r < rows; ++r) {
    if (same[r]) continue;
    const auto range =
        std::equal_range(known.begin(), known.end(), std::make_pair(now[r], -1),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    if (range.first != range.second)
      matchesOf.push_back({static_cast<std::size_t>(range.second - range.first),
                           static_cast<int>(r),
                           static_cast<std::size_t>(range.first - known.begin())});
  }
  std::stable_sort(matchesOf.begin(), matchesOf.end(),
                   [](const Match& x, const Match& y) { return x.count < y.count; });
  std::vector<int> count(2 * rows); // by shift + rows
  std::size_t spent = 0;
  for (const Match& m : matchesOf) {
    for (std::size_t i = m.first; i < m.first + m.count && spent < budget; ++i, ++spent) {
      const int shift = known[i].second - m.row;
      if (shift != 0 && std::abs(shift) <= rows_ - 2)
        ++count[static_cast<std::size_t>(shift + rows_)];
    }
  }
  std::vector<std::pair<int, int>> votes; // shift, rows it brings
  for (int shift = -rows_; shift < rows_; ++shift)
    if (const int n = count[static_cast<std::size_t>(shift + rows_)]) votes.emplace_back(shift, n);
  if (votes.size() > MostShifts) {
    std::stable_sort(votes.begin(), votes.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    votes.resize(MostShifts);
  }
  // Tried by size, up before down, the first of equal gains kept.
  std::sort(votes.begin(), votes.end(), [](const auto& x, const auto& y) {
    return std::make_pair(std::abs(x.first), x.first < 0) <
           std::make_pair(std::abs(y.first), y.first < 0);
  });
  constexpr int Overhead = 24; // the bytes of one scroll
  int bestGain = 0, bestTop = 0, bestBottom = 0, bestCount = 0;
  bool bestDown = false;
  for (const auto& [shift, unused] : votes) {
    const bool down = shift < 0;
    const int k = down ? -shift : shift;
    // Up: row r would show what row r + k shows now; down: what row r - k shows.
    auto source = [&](int r) { return down ? r - k : r + k; };
    int first = -1, last = -1;
    for (int r = 0; r < rows_; ++r) {
      const int from = source(r);
      if (from < 0 || from >= rows_) continue;
      if (!same[static_cast<std::size_t>(r)] && matches(r, from)) {
        if (first < 0) first = r;
        last = r;
      }
    }
    if (first < 0) continue;
    const int top = down ? first - k : first, bottom = down ? last : last + k;
    int gain = -Overhead;
    for (int r = top; r <= bottom; ++r) {
      const auto ru = static_cast<std::size_t>(r);
      const int from = source(r);
      const bool movedIn = from >= top && from <= bottom;
      const int before = !same[ru] ? cost[ru] : 0;
      const int after = movedIn && matches(r, from) ? 0 : cost[ru];
      gain += before - after;
    }
    if (gain > bestGain) {
      bestGain = gain;
      bestTop = top;
      bestBottom = bottom;
      bestCount = k;
      bestDown = down;
    }
  }
  if (bestGain > 0) scrollRows(bestTop, bestBottom, bestCount, bestDown, memory);
}

void ScreenRenderer::shiftRow(int row, const std::uint8_t* memory) {
  if (!caps_.charInsertDelete || termColumns_ != ScreenColumns || clipped() || caps_.lastCellWraps)
    return; // on a wider terminal the shift would move cells beyond column 80
  constexpr int LongestShift = 8;
  const std::uint8_t* mem = memory + static_cast<std::size_t>(row) * 160;
  std::uint32_t* shown = this->shown(row).cells;
  auto cellAt = [mem](int c) -> std::uint32_t {
    return static_cast<std::uint32_t>(mem[c * 2 + 1]) << 8 | mem[c * 2];
  };
  int differing = 0, unknown = 0;
  bool uniform = true; // a row of one cell throughout (blank): no shift changes it
  for (int c = 0; c < ScreenColumns; ++c) {
    differing += shown[c] != cellAt(c);
    unknown += shown[c] == Unknown;
    uniform = uniform && shown[c] == shown[0];
  }
  if (differing < 16 || unknown > ScreenColumns / 2 || uniform) return;
  int bestShift = 0, bestAfter = differing;
  for (int d = -LongestShift; d <= LongestShift; ++d) {
    if (d == 0) continue;
    // d > 0: the cells moved left by d (cell c now shows what c + d showed). A shift
    // that does not hold at two of three sample cells is not worth counting.
    int held = 0;
    for (const int c : {20, 40, 60}) held += shown[c + d] == cellAt(c);
    if (held < 2) continue;
    int after = d > 0 ? d : -d; // the cells the shift opens are drawn
    for (int c = 0; c < ScreenColumns && after < bestAfter; ++c) {
      const int from = c + d;
      if (from < 0 || from >= ScreenColumns) continue;
      after += shown[from] != cellAt(c);
    }
    if (after < bestAfter) {
      bestAfter = after;
      bestShift = d;
    }
  }
  if (bestShift == 0 || bestAfter + 8 >= differing) return;
  const int n = bestShift > 0 ? bestShift : -bestShift;
  moveTo(row, 0);
  out_ += "\x1b[";
  if (n > 1) appendNumber(out_, n);
  out_ += bestShift > 0 ? 'P' : '@';
  this->shown(row).exact = false;
  if (bestShift > 0) {
    std::copy(shown + n, shown + ScreenColumns, shown);
    std::fill(shown + ScreenColumns - n, shown + ScreenColumns, Unknown);
  } else {
    std::copy_backward(shown, shown + ScreenColumns - n, shown + ScreenColumns);
    std::fill(shown, shown + n, Unknown);
  }
}

void ScreenRenderer::drawRow(int row, const std::uint8_t* memory, bool blinkEnabled) {
  const std::uint8_t* mem = memory + static_cast<std::size_t>(row) * RowBytes;
  if (rowShows(row, mem)) return;
  shiftRow(row, memory);
  std::uint32_t* shown = this->shown(row).cells;
  auto cellAt = [mem](int c) -> std::uint32_t {
    return static_cast<std::uint32_t>(mem[c * 2 + 1]) << 8 | mem[c * 2];
  };
  int last = visibleColumns_ - 1;
  if (caps_.lastCellWraps && row == termRows_ - 1 && last == termColumns_ - 1) --last;
  int c = 0;
  int penAttr = -1; // the attribute the pen was last set for in this row
  while (c <= last) {
    if (shown[c] == cellAt(c)) {
      ++c;
      continue;
    }
    // A span: from this changed cell to the last changed cell with no long gap.
    const int start = c;
    int end = c;
    for (int k = c + 1; k <= last && k - end <= MergeGap; ++k)
      if (shown[k] != cellAt(k)) end = k;
    moveTo(row, start);
    for (int k = start; k <= end;) {
      const std::uint8_t ch = mem[k * 2];
      const std::uint8_t attr = mem[k * 2 + 1];
      const Pen& p = pens_[blinkEnabled][attr];
      if (isBlank(ch) && caps_.backColourErase && !p.underline) {
        int n = 1;
        while (k + n <= end && isBlank(mem[(k + n) * 2]) && mem[(k + n) * 2 + 1] == attr) ++n;
        const bool atEnd = k + n > end;
        // Erasing to the end of the line is for a terminal exactly 80 columns wide.
        const bool toLineEnd = k + n == ScreenColumns && termColumns_ == ScreenColumns;
        const int enough = toLineEnd ? EraseLineEnd : atEnd ? EraseAtEnd : EraseInside;
        if ((toLineEnd || caps_.eraseChars) && n >= enough) {
          if (attr != penAttr) setPen(p);
          penAttr = attr;
          if (toLineEnd) {
            out_ += "\x1b[K"; // to the end of the line, which is column 80
          } else {
            out_ += "\x1b[";
            appendNumber(out_, n);
            out_ += 'X';
          }
          for (int j = k; j < k + n; ++j) shown[j] = cellAt(j);
          k += n;
          if (!atEnd) moveTo(row, k);
          continue;
        }
      }
      if (attr != penAttr) setPen(p);
      penAttr = attr;
      out_ += glyphs_[ch];
      shown[k] = cellAt(k);
      ++k;
      if (++curColumn_ >= termColumns_) curRow_ = curColumn_ = -1; // at the margin: not sure
    }
    c = end + 1;
  }
  // Every cell up to `last` now shows what memory holds.
  ShownRow& now = this->shown(row);
  now.exact = last == ScreenColumns - 1;
  if (now.exact) std::memcpy(now.bytes, mem, RowBytes);
}

void ScreenRenderer::placeCursor(const VideoState& v) {
  const bool hiddenByShape =
      (v.cursorStart & 0x20) || (v.cursorStart & 0x1F) > (v.cursorEnd & 0x1F);
  const bool onScreen = v.cursorRow < visibleRows_ && v.cursorColumn < visibleColumns_;
  const int visible = !hiddenByShape && onScreen ? 1 : 0;
  // A cursor of a third of the cell or less is the underline; more is a block.
  const int cellLines = caps_.mono ? 14 : 8;
  const int height = (v.cursorEnd & 0x1F) - (v.cursorStart & 0x1F) + 1;
  const int shape = height * 3 <= cellLines ? 0 : 1;
  if (visible)
    moveTo(v.cursorRow, v.cursorColumn);
  else if (focusRow_ >= 0 && focusRow_ < visibleRows_ && focusColumn_ >= 0 &&
           focusColumn_ < visibleColumns_)
    moveTo(focusRow_, focusColumn_); // unseen, for a screen reader; nothing if it is there

  if (visible != cursorVisible_) {
    out_ += visible ? caps_.cursorShow : caps_.cursorHide;
    cursorVisible_ = visible;
    if (visible) cursorShape_ = -1; // showing may reset the shape (the Linux console's does)
  }
  if (visible && shape != cursorShape_ && !caps_.cursorUnderline.empty()) {
    out_ += shape == 0 ? caps_.cursorUnderline : caps_.cursorBlock;
    cursorShape_ = shape;
    shapeSent_ = true;
  }
}

// The notice in reverse video, as a block of rows of one width, centred in the window.
void ScreenRenderer::drawNotice() {
  const std::vector<std::string> lines = tooSmallNotice();
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int width = std::min(static_cast<int>(longest) + NoticeMargin * 2, termColumns_);
  const int left = (termColumns_ - width) / 2;
  const int top = (termRows_ - static_cast<int>(lines.size())) / 2;
  out_ += "\x1b[7m";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = top + static_cast<int>(i);
    std::string text(static_cast<std::size_t>(width), ' ');
    text.replace(static_cast<std::size_t>(width - static_cast<int>(lines[i].size())) / 2,
                 lines[i].size(), lines[i]);
    // Writing the last cell of the last row would scroll such a terminal.
    if (caps_.lastCellWraps && row == termRows_ - 1 && left + width == termColumns_)
      text.pop_back();
    moveTo(row, left);
    out_ += text;              // plain ASCII
    curRow_ = curColumn_ = -1; // at the right edge: placed anew for the next row
  }
  out_ += "\x1b[m";
}

std::string ScreenRenderer::frame(const std::uint8_t* memory, const VideoState& video) {
  out_.clear();
  if (clearFirst_) {
    out_ += "\x1b[m\x1b[H\x1b[2J";
    pen_ = Pen{};
    penKnown_ = true;
    curRow_ = curColumn_ = 0;
    scrolls_.clear();
    if (clipped()) drawNotice();
    clearFirst_ = false;
    blinkShown_ = video.blinkEnabled;
  }
  if (video.blinkEnabled != blinkShown_) {
    // Bit 7 changes its meaning: every cell that has it looks different now.
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < ScreenColumns; ++c)
        if (memory[r * 160 + c * 2 + 1] & 0x80) {
          shown(r).cells[c] = Unknown;
          shown(r).exact = false;
        }
    blinkShown_ = video.blinkEnabled;
  }
  if (!applyScrolls(memory)) detectScroll(memory);
  for (int r = 0; r < visibleRows_; ++r) drawRow(r, memory, video.blinkEnabled);
  placeCursor(video);
  if (pendingBell_) {
    out_ += '\a';
    pendingBell_ = false;
  }
  return out_; // a copy: out_ keeps its room for the next frame
}
