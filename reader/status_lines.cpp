// Colour schemes and the status lines.
#include "reader/status_lines.h"

#include <string_view>

#include "platform/console.h"
#include "platform/runtime.h"
#include "reader/reader_state.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

// Turns a scheme number into the text attributes held in the shared state, and paints the top and
// bottom rows of the screen with them. Colours are first put in state, and the drawing functions
// then read them from there, together with the book header and the scroll position.
// drawStatusLines lays out both rows in full and ends with drawPosition, which can also run alone
// to refresh the position and section name. Row layouts rest on fixed widths that add up to 80
// columns.
const ColourScheme ColourSchemes[ColourSchemeCount] = {
    {0x07, 0x0E, 0x70}, // 0
    {0x07, 0x0C, 0x80}, // 1
    {0x07, 0x0C, 0x40}, // 2
    {0x07, 0x0E, 0x80}, // 3
    {0x07, 0x0F, 0x1E}, // 4
    {0x0F, 0x0E, 0x4F}, // 5
    {0x02, 0x03, 0x80}, // 6
    {0x0E, 0x0F, 0x1F}, // 7
    {0x03, 0x0F, 0x90}, // 8
    {0x03, 0x0F, 0x30}, // 9
    {0x1F, 0x1E, 0x90}, // 10
    {0x1F, 0x1E, 0x70}, // 11
    {0x1F, 0x1E, 0x30}, // 12
    {0x1E, 0x1F, 0x70}, // 13
    {0x1A, 0x1F, 0x90}, // 14
    {0x9F, 0x9E, 0x70}, // 15
    {0x5E, 0x5F, 0x40}, // 16
    {0x8F, 0x8E, 0x70}, // 17
    {0x6E, 0x6F, 0x40}, // 18
};

// A number past the table takes the last row, so 200 gives scheme 18 and no index leaves the
// array. Text written through consoleAttr changes only after useNormalAttr.
void applyColourScheme(std::uint8_t scheme) {
  const ColourScheme& s =
      ColourSchemes[scheme < ColourSchemeCount ? scheme : ColourSchemeCount - 1];
  state.normalAttr = s.normalAttr;
  state.emphasisAttr = s.emphasisAttr;
  state.statusAttr = s.statusAttr;
}

void setPromptAttr() {
  const std::uint8_t scheme = state.header->colourScheme;
  state.promptAttr = scheme == 4 || scheme == 7 ? makeAttr(15, 0) : makeAttr(15, 1);
}

void useNormalAttr() {
  consoleAttr = state.normalAttr;
}

namespace {

constexpr std::uint8_t UpArrow = 24;
constexpr std::uint8_t DownArrow = 25;
constexpr std::uint8_t SectionSign = 21;
constexpr std::uint8_t TitleWidth = 64;
constexpr std::uint8_t OptionTextWidth = 19;
constexpr std::uint8_t PositionColumn = 4;
constexpr std::uint8_t SectionLeft = 23;
constexpr std::uint8_t SectionRight = 64;

// The key help at the right of the top row, by whether the book has a contents menu.
constexpr std::string_view MenuHelp = " <I>nfo, <M>enu ";
constexpr std::string_view InfoOnlyHelp = "         <I>nfo ";

// The help for the output commands, by the book's outputOptions.
struct OutputHelp {
  std::uint8_t options;
  std::string_view text;
};
constexpr OutputHelp OutputHelps[] = {
    {OutputPrintOnly, "<P>rint, "},
    {OutputFileOnly, "<T>o file,"},
    {OutputBoth, "<P>rint, <T>o file,"},
};

// An options value with no entry gives empty text, which the caller pads to the usual width.
std::string_view outputHelp(std::uint8_t options) {
  for (const OutputHelp& h : OutputHelps)
    if (h.options == options) return h.text;
  return {};
}

void appendBlanksTo(ShortString& s, std::uint8_t length) {
  while (s.length < length) appendChar(s, ' ');
}

} // namespace

std::uint8_t menuItemOfLine(std::uint16_t line) {
  const BookHeader& h = *state.header;
  for (std::uint8_t i = 1; i < h.menuItemCount; ++i)
    if (sectionStart(h, i + 1u) > line) return i;
  return h.menuItemCount;
}

void clearBottomRow() {
  fastWrite(1, state.screenRows, state.normalAttr, fillString(' ', 80));
}

void drawStatusLines() {
  const BookHeader& h = *state.header;
  ShortString top = makeString(h.title.text());
  // Padding to 64 puts the 16-character help in columns 65 to 80. A longer title is not cut here
  // and would push the help right.
  appendBlanksTo(top, TitleWidth);
  appendText(top, h.menuItemCount != 0 ? MenuHelp : InfoOnlyHelp);
  fastWrite(1, 1, state.statusAttr, top);

  ShortString options = makeString(outputHelp(h.outputOptions));
  // The longest option text has 19 characters; padding the others to that keeps the bottom row at
  // exactly 80.
  appendBlanksTo(options, OptionTextWidth);

  ShortString bottom = makeString(" L: ");
  appendText(bottom, "          ");
  appendChar(bottom, UpArrow);
  appendChar(bottom, '/');
  appendChar(bottom, DownArrow);
  appendText(bottom, ", ");
  appendText(bottom, "PgUp/Dn,Hm,End, <F>ind, <R>epeat, ");
  appendString(bottom, options);
  appendText(bottom, " <Q>uit ");
  writeCentered(1, 80, state.screenRows, state.statusAttr, bottom);

  // Must come last: it writes over the blanks left after "L:" and over part of the title.
  drawPosition();
}

void drawPosition() {
  // Two rows belong to the status lines: 25 rows with 40 lines above give 63.
  std::uint16_t lastShown = static_cast<std::uint16_t>(state.screenRows - 2 + state.linesAbove);
  if (lastShown > state.lineCount) lastShown = state.lineCount;
  // An empty book has no position to speak of: it shows 0 %.
  std::uint16_t percent = 0;
  if (state.lineCount != 0) {
    const double share = static_cast<double>(lastShown) / static_cast<double>(state.lineCount);
    percent = static_cast<std::uint16_t>(roundHalfAway(share * 100.0));
  }
  // The cap above keeps percent within 100, so the field is always 10 characters and covers the
  // previous one completely.
  ShortString field = intToText(lastShown, 5);
  appendString(field, intToText(percent, 4));
  appendChar(field, '%');
  fastWrite(PositionColumn, state.screenRows, state.statusAttr, field);

  const BookHeader& h = *state.header;
  if (h.menuItemCount == 0) return;
  ShortString name;
  appendChar(name, SectionSign);
  appendChar(name, '-');
  appendText(name, menuItem(h, menuItemOfLine(state.topLine)).text());
  writeCentered(SectionLeft, SectionRight, 1, state.statusAttr, name);
}

void writeCentered(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t attr,
                   const ShortString& text) {
  // An odd spare column falls on the right: 5 characters in columns 1 to 80 start at 38. Text
  // wider than the area starts at left, uncut.
  const unsigned width = right - left + 1u;
  unsigned column = left;
  if (text.length < width) column += (width - text.length) / 2;
  fastWrite(static_cast<std::uint8_t>(column), row, attr, text);
}

// Digits come out lowest first and are appended in reverse. Width is a minimum: 42 in width 5 gets
// three leading blanks.
ShortString intToText(std::uint16_t value, std::int16_t width) {
  char digits[5];
  unsigned count = 0;
  // The body runs once even for 0, which gives "0".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  } while (value != 0);
  ShortString s;
  for (int i = static_cast<int>(count); i < width && i < 255; ++i) appendChar(s, ' ');
  while (count > 0) appendChar(s, static_cast<std::uint8_t>(digits[--count]));
  return s;
}
