// The keys at a glance: a pop-up in the Info box's colours and frame, centred on the
// screen, listing the page's keys one to a line. Commands this book does not offer
// (no contents menu, no export or printing, no colour step on a monochrome display)
// are left out, as the key help on the bottom line leaves them out. Esc, Enter or F1
// closes it; every other key is ignored. The screen under it comes back as it was.
#include "reader/key_help.h"

#include "platform/runtime.h"
#include "reader/contents_menu.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/short_string.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t ScanF1 = 59;
constexpr std::uint8_t FrameStyleSingle = 1;

// The box: columns 6 to 75 (the frame on 7 and 74), the lines from column 9.
constexpr std::uint8_t BoxLeft = 6, BoxRight = 75, TextColumn = 9;
constexpr char Title[] = " Keys at a glance ";
constexpr char Closing[] = "Esc, Enter or F1 closes this box";

bool always() {
  return true;
}

bool withMenu() {
  return state.header->menuItemCount >= 2;
}

bool withExport() {
  const std::uint8_t o = state.header->outputOptions;
  return o == OutputFileOnly || o == OutputBoth;
}

bool withPrint() {
  const std::uint8_t o = state.header->outputOptions;
  return o == OutputPrintOnly || o == OutputBoth;
}

struct HelpLine {
  const char* text;
  bool (*shown)();
};

// Key, what it does, the second key that does the same.
constexpr HelpLine HelpLines[] = {
    {"Down, Space      one line down          (also Alt-F9)", always},
    {"Up               one line up            (also Alt-F1)", always},
    {"PgDn             one page down          (also Alt-F10)", always},
    {"PgUp             one page up            (also Alt-F2)", always},
    {"Home, Ctrl-PgUp  start of the book      (also Ctrl-F10)", always},
    {"End, Ctrl-PgDn   end of the book        (also Alt-F8, Shift-F3)", always},
    {"Right, Left      view sideways by one   (also Alt-F6, Alt-F4)", always},
    {"Tab, Shift-Tab   view sideways by eight", always},
    {"M                contents menu", withMenu},
    {"I                Info box", always},
    {"B                bookmarks: go to one, add the top line", always},
    {"Backspace        back to the place before the last jump", always},
    {"F                find a text", always},
    {"R                find the next place", always},
    {"T                save text to a file", withExport},
    {"P                print", withPrint},
    {"Alt-C            next colour scheme", isColourDisplay},
    {"Esc              quit, after a question", always},
    {"Q                quit at once", always},
};
constexpr unsigned MaxLines = sizeof HelpLines / sizeof HelpLines[0];

// The frame, a blank row and the closing line take four rows besides the key lines.
// The box fits a 25-row screen, and its save buffer the heap with room to spare.
constexpr unsigned MaxBoxRows = MaxLines + 4;
static_assert(MaxBoxRows <= 23, "the box stands between the two status lines");
static_assert((BoxRight - BoxLeft + 1) * MaxBoxRows * 2 + sizeof(PopupRecord) + 32 <= HeapPoolSize,
              "the box's save buffer fits the heap");

bool closesHelp(std::uint8_t key) {
  return extendedKey ? key == ScanF1 : key == KeyEsc || key == KeyEnter;
}

} // namespace

void showKeyHelp() {
  unsigned lines = 0;
  for (const HelpLine& line : HelpLines)
    if (line.shown()) ++lines;
  const auto height = static_cast<std::uint8_t>(lines + 4);
  const auto top = static_cast<std::uint8_t>((state.screenRows - height) / 2 + 1);
  const auto bottom = static_cast<std::uint8_t>(top + height - 1);

  const MenuColours colours = infoBoxColours();
  const std::uint8_t attr = makeAttr(colours.fg, colours.bg);
  openPopup(BoxLeft, top, BoxRight, bottom, colours.fg, colours.bg, FrameStyleSingle);
  writeCenteredBetween(BoxLeft, BoxRight, top, colours.fg, colours.bg, makeString(Title));
  auto row = static_cast<std::uint8_t>(top + 1);
  for (const HelpLine& line : HelpLines)
    if (line.shown()) fastWrite(TextColumn, row++, attr, makeString(line.text));
  writeCenteredBetween(BoxLeft, BoxRight, static_cast<std::uint8_t>(bottom - 1), colours.fg,
                       colours.bg, makeString(Closing));
  while (!closesHelp(readKey())) {
  }
  closePopup();
  useNormalAttr();
}
