// The screen renderer.
#include "host/screen_renderer.h"

#include <algorithm>
#include <cstdio>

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
constexpr int NoticeMargin = 1; // blanks on either side of the too-small notice

void appendNumber(std::string& out, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  out += buf;
}

bool isBlank(std::uint8_t ch) {
  return ch == ' ' || ch == 0;
}

} // namespace

ScreenRenderer::ScreenRenderer(const TerminalCaps& caps, int screenRows)
    : caps_(caps), rows_(screenRows) {
  for (int c = 0; c < 256; ++c) {
    if (caps_.utf8)
      appendUtf8(glyphs_[c], Cp437ToUnicode[c]);
    else
      glyphs_[c] = std::string(1, Cp437ToAscii[c]);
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
  shown_.assign(static_cast<std::size_t>(rows_) * ScreenColumns, Unknown);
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

void ScreenRenderer::scrollRows(int top, int bottom, int count, bool down) {
  // The lines the terminal opens are blank in its default colours, which the cells
  // beyond column 80 must keep.
  out_ += "\x1b[m";
  pen_ = Pen{};
  penKnown_ = true;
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
  auto rowAt = [this](int r) {
    return shown_.begin() + static_cast<std::ptrdiff_t>(r) * ScreenColumns;
  };
  if (down) {
    std::copy_backward(rowAt(top), rowAt(bottom + 1 - count), rowAt(bottom + 1));
    std::fill(rowAt(top), rowAt(top + count), Unknown);
  } else {
    std::copy(rowAt(top + count), rowAt(bottom + 1), rowAt(top));
    std::fill(rowAt(bottom + 1 - count), rowAt(bottom + 1), Unknown);
  }
}

bool ScreenRenderer::applyScrolls() {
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
    scrollRows(top, bottom, std::min(static_cast<int>(n), bottom - top + 1), s.down);
    any = true;
  }
  scrolls_.clear();
  return any;
}

void ScreenRenderer::detectScroll(const std::uint8_t* memory) {
  if (!caps_.scrollRegion || clipped()) return;
  // Each row of the screen and of what the terminal shows, by a hash of its cells; a
  // collision only costs bytes, since every cell is still compared before it is drawn.
  std::vector<std::uint64_t> now(static_cast<std::size_t>(rows_)), was(now.size());
  std::vector<int> cost(now.size());
  int differing = 0;
  for (int r = 0; r < rows_; ++r) {
    std::uint64_t h = 1469598103934665603ull, g = h;
    int lastUsed = 0;
    for (int c = 0; c < ScreenColumns; ++c) {
      const std::uint32_t cell =
          static_cast<std::uint32_t>(memory[r * 160 + c * 2 + 1]) << 8 | memory[r * 160 + c * 2];
      h = (h ^ cell) * 1099511628211ull;
      g = (g ^ shown_[static_cast<std::size_t>(r) * ScreenColumns + c]) * 1099511628211ull;
      if (!isBlank(memory[r * 160 + c * 2])) lastUsed = c + 1;
    }
    now[static_cast<std::size_t>(r)] = h;
    was[static_cast<std::size_t>(r)] = g;
    cost[static_cast<std::size_t>(r)] = lastUsed + 8; // about what drawing the row costs
    differing += h != g;
  }
  if (differing < 3) return;
  constexpr int Overhead = 24; // the bytes of one scroll
  int bestGain = 0, bestTop = 0, bestBottom = 0, bestCount = 0;
  bool bestDown = false;
  for (int k = 1; k < rows_ - 1; ++k)
    for (bool down : {false, true}) {
      // Up: row r would show what row r + k shows now; down: what row r - k shows.
      auto source = [&](int r) { return down ? r - k : r + k; };
      int first = -1, last = -1;
      for (int r = 0; r < rows_; ++r) {
        const int from = source(r);
        if (from < 0 || from >= rows_) continue;
        const auto ru = static_cast<std::size_t>(r);
        if (now[ru] != was[ru] && now[ru] == was[static_cast<std::size_t>(from)]) {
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
        const int before = now[ru] != was[ru] ? cost[ru] : 0;
        const int after = movedIn && now[ru] == was[static_cast<std::size_t>(from)] ? 0 : cost[ru];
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
  if (bestGain > 0) scrollRows(bestTop, bestBottom, bestCount, bestDown);
}

void ScreenRenderer::shiftRow(int row, const std::uint8_t* memory) {
  if (!caps_.charInsertDelete || termColumns_ != ScreenColumns || clipped() || caps_.lastCellWraps)
    return; // on a wider terminal the shift would move cells beyond column 80
  constexpr int LongestShift = 8;
  const std::uint8_t* mem = memory + static_cast<std::size_t>(row) * 160;
  std::uint32_t* shown = &shown_[static_cast<std::size_t>(row) * ScreenColumns];
  auto cellAt = [mem](int c) -> std::uint32_t {
    return static_cast<std::uint32_t>(mem[c * 2 + 1]) << 8 | mem[c * 2];
  };
  int differing = 0, unknown = 0;
  for (int c = 0; c < ScreenColumns; ++c) {
    differing += shown[c] != cellAt(c);
    unknown += shown[c] == Unknown;
  }
  if (differing < 16 || unknown > ScreenColumns / 2) return;
  int bestShift = 0, bestAfter = differing;
  for (int d = -LongestShift; d <= LongestShift; ++d) {
    if (d == 0) continue;
    // d > 0: the cells moved left by d (cell c now shows what c + d showed).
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
  if (bestShift > 0) {
    std::copy(shown + n, shown + ScreenColumns, shown);
    std::fill(shown + ScreenColumns - n, shown + ScreenColumns, Unknown);
  } else {
    std::copy_backward(shown, shown + ScreenColumns - n, shown + ScreenColumns);
    std::fill(shown, shown + n, Unknown);
  }
}

void ScreenRenderer::drawRow(int row, const std::uint8_t* memory, bool blinkEnabled) {
  shiftRow(row, memory);
  const std::uint8_t* mem = memory + static_cast<std::size_t>(row) * 160;
  std::uint32_t* shown = &shown_[static_cast<std::size_t>(row) * ScreenColumns];
  auto cellAt = [mem](int c) -> std::uint32_t {
    return static_cast<std::uint32_t>(mem[c * 2 + 1]) << 8 | mem[c * 2];
  };
  int last = visibleColumns_ - 1;
  if (caps_.lastCellWraps && row == termRows_ - 1 && last == termColumns_ - 1) --last;
  int c = 0;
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
      const Pen p = penOf(attr, blinkEnabled);
      if (isBlank(ch) && caps_.backColourErase && !p.underline) {
        int n = 1;
        while (k + n <= end && isBlank(mem[(k + n) * 2]) && mem[(k + n) * 2 + 1] == attr) ++n;
        const bool atEnd = k + n > end;
        // Erasing to the end of the line is for a terminal exactly 80 columns wide.
        const bool toLineEnd = k + n == ScreenColumns && termColumns_ == ScreenColumns;
        const int enough = toLineEnd ? EraseLineEnd : atEnd ? EraseAtEnd : EraseInside;
        if ((toLineEnd || caps_.eraseChars) && n >= enough) {
          setPen(p);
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
      setPen(p);
      out_ += glyphs_[ch];
      shown[k] = cellAt(k);
      ++k;
      if (++curColumn_ >= termColumns_) curRow_ = curColumn_ = -1; // at the margin: not sure
    }
    c = end + 1;
  }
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
  if (visible) moveTo(v.cursorRow, v.cursorColumn);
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
    out_ += text; // plain ASCII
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
        if (memory[r * 160 + c * 2 + 1] & 0x80)
          shown_[static_cast<std::size_t>(r) * ScreenColumns + c] = Unknown;
    blinkShown_ = video.blinkEnabled;
  }
  if (!applyScrolls()) detectScroll(memory);
  for (int r = 0; r < visibleRows_; ++r) drawRow(r, memory, video.blinkEnabled);
  placeCursor(video);
  if (pendingBell_) {
    out_ += '\a';
    pendingBell_ = false;
  }
  std::string result;
  result.swap(out_);
  return result;
}
