// The output range shared by search, export and printing: the first and last line of
// the section that holds the top line, and the Whole / Section / sCreen question
// that sets rangeFirst and rangeLast.
#include "reader/output_range.h"

#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"

namespace {

std::uint8_t sectionCount() {
  return state.header->sectionCount;
}
std::uint16_t start(unsigned k) {
  return sectionStart(*state.header, k);
}

} // namespace

std::uint16_t sectionFirstLine() {
  const unsigned n = sectionCount();
  const std::uint16_t t = state.topLine;
  // A top line before the first section counts as lying in section 1.
  if (n > 0 && t < start(1)) return start(1);
  for (unsigned i = 1; i + 1 <= n; ++i)
    if (start(i) <= t && t < start(i + 1)) return start(i);
  return n > 0 ? start(n) : 1;
}

std::uint16_t sectionLastLine() {
  const unsigned n = sectionCount();
  const std::uint16_t t = state.topLine;
  if (n > 0 && t < start(1))
    return n > 1 ? static_cast<std::uint16_t>(start(2) - 1) : state.lineCount;
  for (unsigned i = 1; i + 1 <= n; ++i)
    if (t < start(i + 1)) return static_cast<std::uint16_t>(start(i + 1) - 1);
  return state.lineCount;
}

void chooseRange() {
  static const KeySet answers = makeKeySet({KeyEnter, KeyEsc, 'C', 'S', 'W'});
  state.currentAttr = state.promptAttr;
  state.choiceKey = askChoice(
      state.currentAttr,
      makeString(" <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S "), answers);
  if (state.choiceKey == KeyEsc) {
    state.escaped = KeyEsc;
  } else {
    state.escaped = 0;
    if (state.choiceKey == KeyEnter) state.choiceKey = 'S';
    if (sectionCount() == 0 && state.choiceKey == 'S') state.choiceKey = 'W';
  }
  switch (state.choiceKey) {
  case 'W':
    state.rangeFirst = 1;
    state.rangeLast = state.lineCount;
    break;
  case 'S':
    state.rangeFirst = sectionFirstLine();
    state.rangeLast = sectionLastLine();
    break;
  case 'C': {
    // The text rows of the screen, stopping at the book's last line.
    const unsigned last = state.linesAbove + state.screenRows - 2u;
    state.rangeFirst = static_cast<std::uint16_t>(state.linesAbove + 1);
    state.rangeLast = static_cast<std::uint16_t>(last > state.lineCount ? state.lineCount : last);
    break;
  }
  default: // Esc: the range stays as it was
    break;
  }
  useNormalAttr();
  drawStatusLines();
}
