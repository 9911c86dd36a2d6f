// The contents menu and the Info box. At start-up the menu items are trimmed and
// filled to one width, so that they line up in columns and every section name on the
// top status line has the same length. The menu covers the whole screen; the user
// moves with the arrow keys or types the beginning of a name, Enter (or a click of
// the mouse on an entry) jumps to that section and Esc leaves the page where it was.
// The Info box is a pop-up that puts
// back the screen under it.
#include "reader/contents_menu.h"

#include "platform/console.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"
#include "reader/page_view.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/short_string.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t MenuItemChars = 40;
constexpr std::uint8_t ThreeColumnItemChars = 22;
constexpr std::uint8_t TypeAheadLimit = 20;
constexpr std::uint8_t FrameStyleSingle = 1;
constexpr std::uint8_t TitleColour = 14; // yellow
constexpr std::uint8_t PromptColumn = 18;
constexpr char MenuPrompt[] = "Use arrow keys or type letters: ";

// Scan codes the menu acts on.
constexpr std::uint8_t ScanUp = 72;
constexpr std::uint8_t ScanDown = 80;
constexpr std::uint8_t ScanHome = 71;
constexpr std::uint8_t ScanEnd = 79;
constexpr std::uint8_t ScanLeft = 75;
constexpr std::uint8_t ScanRight = 77;

// Colours on a colour display by menuScheme 0 to 3. Scheme 0 names only its
// highlight; it takes the colours of scheme 1 with it.
constexpr MenuColours ColourMenuSchemes[] = {
    {15, 1, 0x30}, // 0: as scheme 1
    {15, 1, 0x30}, // 1: white on blue, black on cyan
    {7, 0, 0x30},  // 2: light grey on black, black on cyan
    {15, 4, 0x70}, // 3: white on red, black on light grey
};
constexpr std::uint8_t HighestMenuScheme = 3;
constexpr MenuColours MonochromeMenu = {15, 0, 0x70};

// The Info box: its rectangle, the columns its lines are centred between, and its
// colours by display.
constexpr std::uint8_t InfoLeft = 8, InfoTop = 6, InfoRight = 72, InfoBottom = 20;
constexpr std::uint8_t InfoTextLeft = 10, InfoTextRight = 70, InfoFirstRow = 8;
constexpr MenuColours ColourInfoBox = {15, 1, 0};
constexpr MenuColours MonochromeInfoBox = {7, 0, 0};

// The header's counts, kept within the slots the header has.
std::uint8_t itemCount() {
  const std::uint8_t n = state.header->menuItemCount;
  return n > MaxMenuItems ? static_cast<std::uint8_t>(MaxMenuItems) : n;
}

std::uint8_t titleCount() {
  const std::uint8_t n = state.header->titleLineCount;
  return n > MaxTitleLines ? static_cast<std::uint8_t>(MaxTitleLines) : n;
}

std::uint8_t infoCount() {
  const std::uint8_t n = state.header->infoLineCount;
  return n > MaxInfoLines ? static_cast<std::uint8_t>(MaxInfoLines) : n;
}

std::uint8_t itemLength(const BookString<40>& item) {
  return item.length > MenuItemChars ? MenuItemChars : item.length;
}

std::uint8_t upperCase(std::uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 32) : ch;
}

bool isTypeAheadKey(std::uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == ' ';
}

ShortString oneChar(std::uint8_t ch) {
  ShortString s;
  s.chars[0] = ch;
  s.length = 1;
  return s;
}

// Which column (1 to 3) item m lies in.
std::uint8_t columnOf(const MenuLayout& layout, std::uint8_t m) {
  if (layout.columns == 1 || m <= layout.last1) return 1;
  if (layout.columns == 2 || m <= layout.last2) return 2;
  return 3;
}

std::uint8_t atMost(unsigned value, std::uint8_t limit) {
  return value > limit ? limit : static_cast<std::uint8_t>(value);
}

MenuLayout layoutFor(std::uint8_t n, std::uint8_t w) {
  MenuLayout l{};
  l.count = n;
  const auto start = [w](unsigned centre) { return static_cast<std::uint8_t>(centre - w / 2); };
  if (n <= 15) {
    l.columns = 1;
    l.starts[0] = start(41);
    l.base = static_cast<std::uint8_t>(13 - n / 2 - (n <= 8 ? 1 : 0));
    l.last1 = n;
    l.last2 = n;
  } else if (n <= 30) {
    l.columns = 2;
    l.starts[0] = start(21);
    l.starts[1] = start(61);
    l.last1 = static_cast<std::uint8_t>(n / 2 + n % 2);
    l.last2 = n;
    l.base = static_cast<std::uint8_t>(13 - l.last1 / 2);
  } else {
    l.columns = 3;
    l.starts[0] = start(17);
    l.starts[1] = start(41);
    l.starts[2] = start(65);
    l.last1 = static_cast<std::uint8_t>(n / 3 + (n % 3 != 0 ? 1 : 0));
    const unsigned rest = n - l.last1;
    l.last2 = static_cast<std::uint8_t>(l.last1 + rest / 2 + rest % 2);
    l.base = static_cast<std::uint8_t>(13 - l.last1 / 2);
  }
  return l;
}

// The arrow-key moves: each takes the layout and the current item and gives the
// new current item.
using MenuMove = std::uint8_t (*)(const MenuLayout&, std::uint8_t);

std::uint8_t moveUp(const MenuLayout& l, std::uint8_t m) {
  return m <= 1 ? l.count : static_cast<std::uint8_t>(m - 1);
}

std::uint8_t moveDown(const MenuLayout& l, std::uint8_t m) {
  return m >= l.count ? 1 : static_cast<std::uint8_t>(m + 1);
}

std::uint8_t moveHome(const MenuLayout&, std::uint8_t) {
  return 1;
}

std::uint8_t moveEnd(const MenuLayout& l, std::uint8_t) {
  return l.count;
}

// Two columns: Left and Right both go to the same row of the other column.
std::uint8_t toOtherColumn(const MenuLayout& l, std::uint8_t m) {
  if (m > l.last1) return static_cast<std::uint8_t>(m - l.last1);
  return atMost(m + l.last1, l.count);
}

std::uint8_t moveLeft(const MenuLayout& l, std::uint8_t m) {
  if (l.columns == 2) return toOtherColumn(l, m);
  if (l.columns != 3) return m;
  switch (columnOf(l, m)) {
  case 1:
    return atMost(m + l.last2, l.count);
  case 2:
    return static_cast<std::uint8_t>(m - l.last1);
  default:
    return static_cast<std::uint8_t>(m - l.last2 + l.last1);
  }
}

std::uint8_t moveRight(const MenuLayout& l, std::uint8_t m) {
  if (l.columns == 2) return toOtherColumn(l, m);
  if (l.columns != 3) return m;
  switch (columnOf(l, m)) {
  case 1:
    return static_cast<std::uint8_t>(m + l.last1);
  case 2:
    return atMost(m - l.last1 + l.last2, l.count);
  default:
    return static_cast<std::uint8_t>(m - l.last2);
  }
}

struct MenuKey {
  std::uint8_t scanCode;
  MenuMove move;
};

constexpr MenuKey MenuKeys[] = {
    {ScanUp, moveUp},   {ScanDown, moveDown}, {ScanHome, moveHome},
    {ScanEnd, moveEnd}, {ScanLeft, moveLeft}, {ScanRight, moveRight},
};

// The number of leading places at which the typed text and the item agree,
// letters compared upper-cased.
unsigned matchLength(const ShortString& typed, const BookString<40>& item) {
  const unsigned limit = typed.length < itemLength(item) ? typed.length : itemLength(item);
  unsigned k = 0;
  while (k < limit && upperCase(typed.chars[k]) == upperCase(item.chars[k])) ++k;
  return k;
}

// The first item with the longest match of at least one character, or 0.
std::uint8_t bestMatch(const ShortString& typed) {
  std::uint8_t best = 0;
  unsigned bestLength = 0;
  for (std::uint8_t k = 1; k <= itemCount(); ++k) {
    const unsigned length = matchLength(typed, menuItem(*state.header, k));
    if (length >= 1 && length > bestLength) {
      best = k;
      bestLength = length;
    }
  }
  return best;
}

void writeItem(const MenuLayout& layout, std::uint8_t attr) {
  const BookString<40>& item = menuItem(*state.header, state.menuChoice);
  fastWrite(menuItemColumn(layout), menuItemRow(layout), attr, makeString(item.text()));
}

void drawMenuScreen(const MenuLayout& layout, const MenuColours& colours) {
  drawBox(1, 1, 80, state.screenRows, colours.fg, colours.bg, FrameStyleSingle);
  for (std::uint8_t k = 1; k <= titleCount(); ++k)
    writeCenteredBetween(1, 80, k, TitleColour, colours.bg,
                         makeString(titleLine(*state.header, k).text()));
  const std::uint8_t current = state.menuChoice;
  for (std::uint8_t m = 1; m <= layout.count; ++m) {
    state.menuChoice = m;
    drawMenuItem(layout, colours);
  }
  state.menuChoice = current;
  showCursor();
  drawMenuItemHighlighted(layout, colours);
  consoleAttr = makeAttr(colours.fg, colours.bg);
  gotoXY(PromptColumn, static_cast<std::uint8_t>(state.screenRows - 1));
  writeAtCursor(makeString(MenuPrompt));
}

// A typed letter, digit or blank: echoed and added to what was typed; the best
// match becomes the current item.
void typeAheadKey(ShortString& typeAhead, std::uint8_t key) {
  if (typeAhead.length >= TypeAheadLimit) return;
  writeAtCursor(oneChar(key));
  appendChar(typeAhead, key);
  const std::uint8_t best = bestMatch(typeAhead);
  if (best != 0) state.menuChoice = best;
}

void eraseTypedChar(ShortString& typeAhead) {
  if (typeAhead.length == 0) return;
  --typeAhead.length;
  gotoXY(static_cast<std::uint8_t>(whereX() - 1), whereY());
  writeAtCursor(oneChar(' '));
  gotoXY(static_cast<std::uint8_t>(whereX() - 1), whereY());
}

// The item whose text covers the place clicked, or 0.
std::uint8_t itemAt(const MenuLayout& layout, ScreenPoint at) {
  const std::uint8_t current = state.menuChoice;
  std::uint8_t found = 0;
  for (std::uint8_t m = 1; m <= layout.count && found == 0; ++m) {
    state.menuChoice = m;
    const unsigned column = menuItemColumn(layout);
    if (at.row == menuItemRow(layout) && at.column >= column &&
        at.column < column + state.menuItemWidth)
      found = m;
  }
  state.menuChoice = current;
  return found;
}

} // namespace

void trimTrailingBlanks(BookString<40>& text) {
  std::uint8_t length = itemLength(text);
  while (length > 0 && text.chars[length - 1] == ' ') --length;
  text.length = length;
}

void prepareMenuItems() {
  std::uint8_t longest = 0;
  for (std::uint8_t k = 1; k <= itemCount(); ++k) {
    BookString<40>& item = menuItem(*state.header, k);
    trimTrailingBlanks(item);
    if (item.length > longest) longest = item.length;
  }
  state.menuItemWidth = longest;
  for (std::uint8_t k = 1; k <= itemCount(); ++k) {
    BookString<40>& item = menuItem(*state.header, k);
    while (item.length < state.menuItemWidth) item.chars[item.length++] = ' ';
  }
}

MenuColours chooseMenuColours() {
  if (!isColourDisplay()) return MonochromeMenu;
  if (state.header->menuScheme > HighestMenuScheme) state.header->menuScheme = 1;
  return ColourMenuSchemes[state.header->menuScheme];
}

MenuLayout computeMenuLayout() {
  const std::uint8_t n = itemCount();
  MenuLayout layout = layoutFor(n, state.menuItemWidth);
  // The room between two column starts is 24 - 2 whatever the width: taken from the
  // starts themselves it would wrap below column 1 for items wider than 34.
  if (layout.columns == 3 && state.menuItemWidth > ThreeColumnItemChars) {
    for (std::uint8_t k = 1; k <= n; ++k) {
      BookString<40>& item = menuItem(*state.header, k);
      if (item.length > ThreeColumnItemChars) item.length = ThreeColumnItemChars;
    }
    state.menuItemWidth = ThreeColumnItemChars;
    layout = layoutFor(n, state.menuItemWidth);
  }
  return layout;
}

std::uint8_t menuItemColumn(const MenuLayout& layout) {
  return layout.starts[columnOf(layout, state.menuChoice) - 1];
}

std::uint8_t menuItemRow(const MenuLayout& layout) {
  const std::uint8_t m = state.menuChoice;
  switch (columnOf(layout, m)) {
  case 1:
    return static_cast<std::uint8_t>(layout.base + m);
  case 2:
    return static_cast<std::uint8_t>(layout.base + m - layout.last1);
  default:
    return static_cast<std::uint8_t>(layout.base + m - layout.last2);
  }
}

void drawMenuItem(const MenuLayout& layout, const MenuColours& colours) {
  writeItem(layout, makeAttr(colours.fg, colours.bg));
}

void drawMenuItemHighlighted(const MenuLayout& layout, const MenuColours& colours) {
  writeItem(layout, colours.highlight);
}

void chooseMenuItem(const MenuColours& colours) {
  const MenuLayout layout = computeMenuLayout();
  ShortString typeAhead;
  drawMenuScreen(layout, colours);
  for (;;) {
    const std::uint8_t key = readKey();
    state.choiceKey = key;
    drawMenuItem(layout, colours);
    if (extendedKey && key == scan::Click) {
      // A click on an entry goes to it, as Enter would there.
      if (const std::uint8_t m = itemAt(layout, keyboardClickPoint()); m != 0) {
        state.menuChoice = m;
        drawMenuItemHighlighted(layout, colours);
        break;
      }
    } else if (extendedKey) {
      for (const MenuKey& k : MenuKeys)
        if (k.scanCode == key) state.menuChoice = k.move(layout, state.menuChoice);
    } else if (isTypeAheadKey(key)) {
      typeAheadKey(typeAhead, key);
    } else if (key == KeyBackspace) {
      eraseTypedChar(typeAhead);
    }
    drawMenuItemHighlighted(layout, colours);
    if (!extendedKey && (key == KeyEnter || key == KeyEsc)) break;
  }
  state.escaped = !extendedKey && state.choiceKey == KeyEsc ? KeyEsc : 0;
  hideCursor();
}

void showContentsMenu() {
  setBlinkOff(state.displayKind);
  const MenuColours colours = chooseMenuColours();
  fillArea(1, 1, 80, state.screenRows, colours.fg, colours.bg, ' ');
  chooseMenuItem(colours);
  const std::uint8_t choice = state.menuChoice;
  if (state.escaped != KeyEsc && choice >= 1 && choice <= itemCount()) {
    state.topLine = sectionStart(*state.header, choice);
    state.linesAbove = static_cast<std::uint16_t>(state.topLine - 1);
  }
  // The console's own fills (the page's one-line scroll) use the text colour again.
  useNormalAttr();
  drawStatusLines();
  redrawPage();
}

MenuColours infoBoxColours() {
  return isColourDisplay() ? ColourInfoBox : MonochromeInfoBox;
}

void showInfoBox() {
  const MenuColours colours = infoBoxColours();
  openPopup(InfoLeft, InfoTop, InfoRight, InfoBottom, colours.fg, colours.bg, FrameStyleSingle);
  consoleAttr = makeAttr(colours.fg, colours.bg);
  for (std::uint8_t i = 1; i <= infoCount(); ++i)
    writeCenteredBetween(InfoTextLeft, InfoTextRight,
                         static_cast<std::uint8_t>(InfoFirstRow + i - 1), colours.fg, colours.bg,
                         makeString(infoLine(*state.header, i).text()));
  readKey();
  closePopup();
  useNormalAttr();
}
