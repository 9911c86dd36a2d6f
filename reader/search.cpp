// Search: Find asks for a text and a scope (whole book or current section) and scans
// the range's lines, letter case ignored, for the first line holding the text;
// Repeat goes on after the last match. A match is brought onto the screen and its
// characters re-coloured where the page view drew them.
#include "reader/search.h"

#include "book/dictionary.h"
#include "book/expand_line.h"
#include "platform/runtime.h"
#include "reader/output_range.h"
#include "reader/page_view.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t ScreenColumns = 80;
constexpr std::uint8_t TabWidth = 8;
constexpr std::uint8_t LastTabColumn = 72; // the page view's last column for a whole tab
constexpr unsigned ProgressEvery = 80;     // lines between key polls and progress steps
constexpr std::uint8_t ProgressColumn = 13;
constexpr unsigned FailurePauseMs = 1500;
constexpr std::uint8_t MatchRowAbove = 10; // lines shown above a match further down the book

struct FailureMessage {
  bool repeating;
  bool global;
  const char* text;
};

constexpr FailureMessage FailureMessages[] = {
    {false, true, "- Global search unsuccessful -"},
    {false, false, "- Local search unsuccessful -"},
    {true, true, "- Repeat (global) search unsuccessful -"},
    {true, false, "- Repeat (local) search unsuccessful -"},
};

// For each character of line n as expandLine gives it without format codes (index
// 1 to 255), the screen column where the page view draws it in the present view,
// or 0 where it is not drawn: scrolled off to the left, a section mark, past the
// right edge, or part of an item that does not fit there. Follows the page view's
// width and placement rules item by item.
struct DrawnColumns {
  std::uint8_t column[256];
};

void drawnColumns(std::uint16_t n, DrawnColumns& out) {
  for (auto& c : out.column) c = 0;
  if (n > state.lineCount) return;
  const BookHeader& h = *state.header;
  // Past the block's end a line ends, as in the page view.
  const auto byteAt = [](std::size_t offset) {
    return offset < TextBlockSize ? state.textBlock->bytes[offset] : LineEnd;
  };
  std::size_t p = lineOffset(h, n);
  const bool raw = h.dictionaryUsed != 0 && byteAt(p) == RawLineMark;
  if (raw) ++p;
  const auto isEntry = [&](std::uint8_t b) {
    return h.dictionaryUsed != 0 && isDictionaryByte(b) && !raw;
  };
  // Characters an item adds to the expanded text, and columns it takes on screen.
  const auto textLength = [&](std::uint8_t b) -> unsigned {
    if (b == TabCode) return TabWidth;
    if (isEntry(b)) return dictionaryEntry(b).length;
    return isFormatCode(b) ? 0 : 1;
  };
  const auto width = [&](std::uint8_t b) -> unsigned {
    return b == SectionMark ? 0 : textLength(b);
  };

  unsigned k = 0; // characters of the expanded text so far
  const auto place = [&](unsigned count, unsigned firstColumn, unsigned drawnCount) {
    for (unsigned i = 0; i < count && k < 255; ++i) {
      ++k;
      if (i < drawnCount) out.column[k] = static_cast<std::uint8_t>(firstColumn + i);
    }
  };

  const unsigned margin = h.leftMargin < ScreenColumns ? h.leftMargin : ScreenColumns;
  unsigned col = margin + 1u;
  if (state.hScroll > 0) {
    unsigned w = margin;
    while (byteAt(p) != LineEnd && w <= state.hScroll) {
      w += width(byteAt(p));
      place(textLength(byteAt(p)), 0, 0);
      ++p;
    }
    if (byteAt(p) == LineEnd) return;
    col = w - state.hScroll + 1u;
  }
  for (; byteAt(p) != LineEnd && k < 255; ++p) {
    const std::uint8_t b = byteAt(p);
    const unsigned len = textLength(b);
    if (isFormatCode(b)) continue;
    if (b == TabCode) {
      if (col <= LastTabColumn) {
        place(len, col, len);
        col += len;
      } else if (col <= ScreenColumns) {
        // The page view fills the rest of the row with the tab's blanks.
        place(len, col, ScreenColumns + 1u - col);
        col = ScreenColumns + 1u;
      } else {
        place(len, 0, 0);
      }
    } else if (isEntry(b)) {
      if (col + len <= ScreenColumns + 1u) {
        place(len, col, len);
        col += len;
      } else {
        place(len, 0, 0);
      }
    } else if (b != SectionMark && col <= ScreenColumns) {
      place(1, col, 1);
      ++col;
    } else {
      place(1, 0, 0);
    }
  }
}

void highlightMatch(std::uint16_t line, std::uint8_t row, unsigned pos) {
  DrawnColumns drawn;
  drawnColumns(line, drawn);
  ShortString one;
  one.length = 1;
  for (unsigned i = 1; i <= state.searchTyped.length; ++i) {
    const unsigned k = pos + i - 1;
    if (k > 255) break;
    const std::uint8_t c = drawn.column[k];
    if (c < 1 || c > ScreenColumns) continue;
    one.chars[0] = readScreenChar(c, row);
    fastWrite(c, row, state.matchAttr, one);
  }
}

void setRangeForScope() {
  if (state.globalSearch) {
    state.rangeFirst = 1;
    state.rangeLast = state.lineCount;
  } else {
    state.rangeFirst = sectionFirstLine();
    state.rangeLast = sectionLastLine();
  }
}

// Find's text and scope questions; false when the user left one with Esc.
bool askFindQuestions() {
  static const KeySet answers = makeKeySet({KeyEnter, KeyEsc, 'G', 'L'});
  state.searchTyped = editPrompt(makeString("Text to find: "), state.searchTyped);
  truncateTo(state.searchTyped, 80);
  if (state.escaped == KeyEsc) {
    drawStatusLines();
    return false;
  }
  state.searchKey = upperCopy(state.searchTyped);
  ShortString question = makeString(" <G>lobal or <L>ocal search? ");
  appendText(question, state.globalSearch ? "G " : "L ");
  const std::uint8_t key = askChoice(state.promptAttr, question, answers);
  if (key == KeyEsc) state.escaped = KeyEsc;
  if (key == 'G') state.globalSearch = true;
  if (key == 'L') state.globalSearch = false;
  useNormalAttr();
  drawStatusLines();
  setRangeForScope(); // also after Esc: a Repeat then scans this range
  if (state.escaped == KeyEsc) {
    drawStatusLines();
    return false;
  }
  return true;
}

void showProgress() {
  const double span = static_cast<double>(state.rangeLast) - state.rangeFirst + 1;
  long percent = 0;
  if (span > 0) {
    percent =
        roundHalfAway(100.0 * (static_cast<double>(state.searchLine) - state.rangeFirst) / span);
  }
  // A Repeat may test lines before the range's start when another range has been
  // chosen since the last Find; those count as 0 %.
  if (percent < 0) percent = 0;
  ShortString field = intToText(static_cast<std::uint16_t>(percent), 3);
  appendChar(field, '%');
  fastWrite(ProgressColumn, state.screenRows, state.promptAttr, field);
}

void showMatch(std::uint16_t m, unsigned pos) {
  state.lastMatchLine = static_cast<std::uint16_t>(m + 1);
  std::uint8_t row;
  if (m <= MatchRowAbove) {
    state.topLine = 1;
    row = static_cast<std::uint8_t>(m + 1);
  } else {
    state.topLine = static_cast<std::uint16_t>(m - MatchRowAbove);
    row = MatchRowAbove + 2;
  }
  state.linesAbove = static_cast<std::uint16_t>(state.topLine - 1);
  redrawPage();
  highlightMatch(m, row, pos);
  drawStatusLines();
}

void showFailure() {
  const char* text = "";
  for (const FailureMessage& f : FailureMessages)
    if (f.repeating == state.repeatingSearch && f.global == state.globalSearch) text = f.text;
  clearBottomRow();
  writeCenteredBetween(1, ScreenColumns, state.screenRows, 14, 0, makeString(text));
  delayMs(FailurePauseMs);
  drawStatusLines();
}

} // namespace

void findText() {
  state.escaped = 0;
  if (!state.repeatingSearch && !askFindQuestions()) return;

  fastWrite(1, state.screenRows, state.promptAttr, makeString(" Searching (    ) "));
  if (state.repeatingSearch)
    // Before any match there is no line after the last one: start at the range.
    state.searchLine = state.lastMatchLine != 0 ? state.lastMatchLine : state.rangeFirst;
  else
    state.searchLine = state.globalSearch ? 1 : state.rangeFirst;

  bool firstOfRepeat = state.repeatingSearch;
  while (state.searchLine <= state.rangeLast) {
    if (!firstOfRepeat && state.searchLine % ProgressEvery == 0) {
      if (keyWaiting()) {
        const std::uint8_t key = readKey();
        if (key == KeyEsc && !extendedKey) {
          drawStatusLines();
          redrawPage();
          return;
        }
      }
      showProgress();
    }
    firstOfRepeat = false;
    const std::uint16_t line = state.searchLine;
    expandLine(line, state.lineBuffer, false);
    const unsigned pos = findSubstring(state.searchKey, upperCopy(state.lineBuffer));
    ++state.searchLine;
    if (pos > 0) {
      showMatch(line, pos);
      return;
    }
  }
  showFailure();
}
