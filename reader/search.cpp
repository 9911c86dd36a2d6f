// Search: Find asks for a text and a scope (whole book or current section) and scans
// the range's lines, letter case ignored, for the first line holding the text;
// Repeat goes on after the last match. A match is brought onto the screen and its
// characters re-coloured where the page view drew them.
#include "reader/search.h"

#include "book/expand_line.h"
#include "platform/focus_point.h"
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
constexpr unsigned ProgressEvery = 80; // lines between key polls and progress steps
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

void highlightMatch(std::uint16_t line, std::uint8_t row, unsigned pos) {
  LineColumns drawn;
  lineColumns(line, drawn);
  ShortString one;
  one.length = 1;
  // A screen reader looks at the match (at its row's start when it lies out of view).
  ScreenPoint focus{1, row};
  bool focusFound = false;
  for (unsigned i = 1; i <= state.searchTyped.length; ++i) {
    const unsigned k = pos + i - 1;
    if (k > 255) break;
    const std::uint8_t c = drawn.column[k];
    if (c < 1 || c > ScreenColumns) continue;
    if (!focusFound) focus.column = c;
    focusFound = true;
    one.chars[0] = readScreenChar(c, row);
    fastWrite(c, row, state.matchAttr, one);
  }
  setFocusPoint(focus);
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
