// The bookmarks pop-up. One bookmark a row, in book order: its line number, the name
// of its section (in a book with a contents menu) and the line's first words. Up,
// Down, PgUp, PgDn, Home and End choose; Enter goes to the chosen one; A or Ins adds
// the line at the top of the page, D or Del removes the chosen one; Esc closes. The
// box grows and shrinks with the list: it is opened again, so the screen under it
// always comes back exactly.
#include "reader/bookmarks_box.h"

#include "platform/runtime.h"
#include "reader/book_memory.h"
#include "reader/contents_menu.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/short_string.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t FrameStyleSingle = 1;

// The box: columns 6 to 75 (the frame on 7 and 74), as wide as the keys at a glance;
// each row from column 9 to 72, the chosen one highlighted from 8 to 73.
constexpr std::uint8_t BoxLeft = 6, BoxRight = 75, TextColumn = 9, TextWidth = 64;
constexpr std::uint8_t HighlightColumn = 8, HighlightWidth = 66;
constexpr std::uint8_t NumberWidth = 5, Gap = 2, MaxSectionWidth = 20;
// The frame, a blank row and the help row take four rows besides the list.
constexpr unsigned OtherRows = 4;
static_assert((BoxRight - BoxLeft + 1) * (MaxBookmarks + OtherRows) * 2 + sizeof(PopupRecord) +
                      32 <=
                  HeapPoolSize,
              "the box's save buffer fits the heap");

constexpr char Title[] = " Bookmarks ";
constexpr char Help[] = "Enter goes there  A adds the top line  D removes  Esc closes";
constexpr char Empty[] = "No bookmarks yet: A adds the line at the top of the page.";
constexpr char Full[] = "20 bookmarks are the most a book keeps: D removes one";
static_assert(sizeof Help - 1 <= TextWidth && sizeof Empty - 1 <= TextWidth);

constexpr std::uint8_t ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanEnd = 79, ScanDown = 80,
                       ScanPgDn = 81, ScanIns = 82, ScanDel = 83;

struct BookmarksBox {
  unsigned choice;  // index of the chosen bookmark
  unsigned first;   // index of the bookmark on the list's first row
  unsigned rows;    // rows of the list in the open box (at least 1)
  std::uint8_t top; // the open box's top row
  bool full;        // the last A found no room: the help row says so
  bool open;
  bool leave; // Esc or Enter: close
  bool go;    // Enter on a bookmark: go there
};

unsigned markCount() {
  return memory.current.markCount;
}

// As many rows as bookmarks, while the screen has room between the status lines.
unsigned listRows() {
  const unsigned room = state.screenRows - 2u - OtherRows;
  const unsigned wanted = markCount() == 0 ? 1 : markCount();
  return wanted < room ? wanted : room;
}

std::uint8_t sectionWidth() {
  const std::uint8_t w = state.menuItemWidth;
  return state.header->menuItemCount == 0 ? 0 : (w < MaxSectionWidth ? w : MaxSectionWidth);
}

ShortString entryText(std::uint16_t line) {
  ShortString row = intToText(line, NumberWidth);
  const std::uint8_t width = sectionWidth();
  if (width > 0) {
    appendText(row, "  ");
    ShortString section = bookmarkSection(line);
    truncateTo(section, width);
    appendString(row, section);
    while (row.length < NumberWidth + Gap + width) appendChar(row, ' ');
  }
  appendText(row, "  ");
  appendString(row, bookmarkWords(line, TextWidth - row.length));
  return row;
}

void drawList(const BookmarksBox& box) {
  const MenuColours colours = infoBoxColours();
  const std::uint8_t attr = makeAttr(colours.fg, colours.bg);
  const std::uint8_t highlight = isColourDisplay() ? makeAttr(0, 3) : makeAttr(0, 7);
  for (unsigned r = 0; r < box.rows; ++r) {
    const auto row = static_cast<std::uint8_t>(box.top + 1 + r);
    const unsigned index = box.first + r;
    const bool chosen = index == box.choice && index < markCount();
    fastFill(HighlightColumn, row, chosen ? highlight : attr, ' ', HighlightWidth);
    if (markCount() == 0)
      fastWrite(TextColumn, row, attr, makeString(Empty));
    else if (index < markCount())
      fastWrite(TextColumn, row, chosen ? highlight : attr, entryText(memory.current.marks[index]));
  }
  const auto helpRow = static_cast<std::uint8_t>(box.top + box.rows + 2);
  fastFill(HighlightColumn, helpRow, attr, ' ', HighlightWidth);
  writeCenteredBetween(BoxLeft, BoxRight, helpRow, colours.fg, colours.bg,
                       makeString(box.full ? Full : Help));
}

// Opens the box for the present list (closing the one before), the choice in view.
void openBox(BookmarksBox& box) {
  if (box.open) closePopup();
  if (box.choice >= markCount()) box.choice = markCount() == 0 ? 0 : markCount() - 1;
  box.rows = listRows();
  if (box.choice < box.first) box.first = box.choice;
  if (box.choice >= box.first + box.rows) box.first = box.choice - box.rows + 1;
  if (box.first + box.rows > markCount())
    box.first = markCount() > box.rows ? markCount() - box.rows : 0;
  const unsigned height = box.rows + OtherRows;
  box.top = static_cast<std::uint8_t>((state.screenRows - height) / 2 + 1);
  const auto bottom = static_cast<std::uint8_t>(box.top + height - 1);
  const MenuColours colours = infoBoxColours();
  openPopup(BoxLeft, box.top, BoxRight, bottom, colours.fg, colours.bg, FrameStyleSingle);
  writeCenteredBetween(BoxLeft, BoxRight, box.top, colours.fg, colours.bg, makeString(Title));
  box.open = true;
}

// Moves the choice to index (kept on the list), scrolling the list to show it.
void choose(BookmarksBox& box, long index) {
  const long last = markCount() == 0 ? 0 : static_cast<long>(markCount()) - 1;
  box.choice = static_cast<unsigned>(index < 0 ? 0 : (index > last ? last : index));
  if (box.choice < box.first) box.first = box.choice;
  if (box.choice >= box.first + box.rows) box.first = box.choice - box.rows + 1;
}

void up(BookmarksBox& box) {
  choose(box, box.choice == 0 ? static_cast<long>(markCount()) - 1 : box.choice - 1L);
}
void down(BookmarksBox& box) {
  choose(box, box.choice + 1 >= markCount() ? 0 : box.choice + 1L);
}
void pageUp(BookmarksBox& box) {
  choose(box, static_cast<long>(box.choice) - static_cast<long>(box.rows));
}
void pageDown(BookmarksBox& box) {
  choose(box, static_cast<long>(box.choice) + static_cast<long>(box.rows));
}
void first(BookmarksBox& box) {
  choose(box, 0);
}
void last(BookmarksBox& box) {
  choose(box, static_cast<long>(markCount()) - 1);
}

// A change is saved at once, joined with what another copy of the book saved: the
// list may come back longer, and the box is opened again for it.
void keepAndShow(BookmarksBox& box, std::uint16_t line) {
  openBox(box);
  drawList(box);
  const unsigned before = markCount();
  keepBookmarks();
  if (markCount() == before) return;
  unsigned at = 0;
  if (line != 0 && findMark(memory.current, line, at)) box.choice = at;
  openBox(box);
}

void addTopLine(BookmarksBox& box) {
  const unsigned before = markCount();
  if (!addBookmark(state.topLine)) {
    box.full = true;
    return;
  }
  unsigned at = 0;
  findMark(memory.current, state.topLine, at);
  box.choice = at;
  if (markCount() != before) keepAndShow(box, state.topLine);
}

void removeChosen(BookmarksBox& box) {
  if (markCount() == 0) return;
  removeBookmark(box.choice);
  keepAndShow(box, box.choice < markCount() ? memory.current.marks[box.choice] : 0);
}

void enter(BookmarksBox& box) {
  box.leave = true;
  box.go = markCount() > 0;
}

void close(BookmarksBox& box) {
  box.leave = true;
}

struct BoxKey {
  bool extended;
  std::uint8_t code;
  void (*action)(BookmarksBox& box);
};

constexpr BoxKey BoxKeys[] = {
    {true, ScanUp, up},          {true, ScanDown, down},        {true, ScanPgUp, pageUp},
    {true, ScanPgDn, pageDown},  {true, ScanHome, first},       {true, ScanEnd, last},
    {true, ScanIns, addTopLine}, {true, ScanDel, removeChosen}, {false, KeyEnter, enter},
    {false, KeyEsc, close},      {false, 'A', addTopLine},      {false, 'a', addTopLine},
    {false, 'D', removeChosen},  {false, 'd', removeChosen},
};

} // namespace

void showBookmarks() {
  BookmarksBox box{};
  openBox(box);
  while (!box.leave) {
    drawList(box);
    const std::uint8_t key = readKey();
    box.full = false; // the note that the list is full stays until the next key
    for (const BoxKey& k : BoxKeys)
      if (k.extended == extendedKey && k.code == key) {
        k.action(box);
        break;
      }
  }
  const std::uint16_t line = box.go ? memory.current.marks[box.choice] : 0;
  closePopup();
  useNormalAttr();
  if (line == 0) return;
  const Place before = currentPlace();
  goToPlace(Place{line, state.hScroll});
  noteJump(before);
}
