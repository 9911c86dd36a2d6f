// The command loop: reads one key at a time, looks it up in the table of plain keys
// or of extended keys, runs its procedure, and refreshes the position field, until Q.
#include "reader/command_loop.h"

#include "platform/runtime.h"
#include "reader/book_memory.h"
#include "reader/bookmarks_box.h"
#include "reader/contents_menu.h"
#include "reader/export_file.h"
#include "reader/key_help.h"
#include "reader/page_view.h"
#include "reader/printing.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/search.h"
#include "reader/startup.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace {

constexpr std::uint8_t KeyTab = 9;
constexpr std::uint8_t KeySpace = 32;
constexpr std::uint8_t KeyQuit = 'Q';
constexpr std::uint8_t HighestScheme = 18;

// Key values are compared upper-cased, scan codes included: 97 to 122 become 65 to 90.
std::uint8_t upperKey(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - ('a' - 'A')) : key;
}

void quitQuestion() {
  const std::uint8_t key = askChoice(makeAttr(7, 0), makeString("  Quit? (Y/N) Y  "),
                                     makeKeySet({KeyEnter, KeyEsc, 'N', 'Y'}));
  if (key == KeyEnter || key == 'Y') {
    stopReader();
    haltProgram(0);
  }
  drawStatusLines();
}

void contentsMenuCommand() {
  if (state.header->menuItemCount >= 2) showContentsMenu();
}

void repeatSearchCommand() {
  if (state.searchTyped.length == 0) return;
  state.repeatingSearch = true;
  findText();
  state.repeatingSearch = false;
}

void printCommand() {
  const std::uint8_t o = state.header->outputOptions;
  if (o == OutputPrintOnly || o == OutputBoth) printRange();
}

void exportCommand() {
  const std::uint8_t o = state.header->outputOptions;
  if (o == OutputFileOnly || o == OutputBoth) exportToFile();
}

// Alt-C: the next of the nineteen schemes after the book's own, on a colour display.
void colourStep() {
  if (!isColourDisplay()) return;
  std::uint8_t& scheme = state.header->colourScheme;
  scheme = scheme >= HighestScheme ? 0 : static_cast<std::uint8_t>(scheme + 1);
  applyColourScheme(scheme);
  setPromptAttr();
  drawStatusLines();
  redrawPage();
}

// A jump's place before it goes on the way back (Backspace); other movements' do not.
enum class Way : std::uint8_t { Step, Jump };

struct KeyBinding {
  std::uint8_t code;
  void (*action)();
  Way way = Way::Step;
};

// Plain keys. Q is not here: the loop's end test takes it.
constexpr KeyBinding PlainKeys[] = {
    {KeyTab, tabRight},
    {KeyBackspace, goBack},
    {KeyEsc, quitQuestion},
    {KeySpace, lineDown},
    {'B', showBookmarks}, // a jump of its own when Enter goes to a bookmark
    {'F', findText, Way::Jump},
    {'I', showInfoBox},
    {'M', contentsMenuCommand, Way::Jump},
    {'P', printCommand},
    {'R', repeatSearchCommand, Way::Jump},
    {'T', exportCommand},
};

// Extended keys by scan code after upper-casing; the second key named in each
// comment arrives with the same code.
constexpr KeyBinding ExtendedKeys[] = {
    {15, tabLeft},               // Shift-Tab
    {46, colourStep},            // Alt-C
    {59, showKeyHelp},           // F1: the keys at a glance
    {71, goToStart, Way::Jump},  // Home; Ctrl-F10 (103)
    {132, goToStart, Way::Jump}, // Ctrl-PgUp
    {72, lineUp},                // Up; Alt-F1 (104)
    {73, pageUp},                // PgUp; Alt-F2 (105)
    {75, shiftLeft},             // Left; Alt-F4 (107)
    {77, shiftRight},            // Right; Alt-F6 (109)
    {79, goToEnd, Way::Jump},    // End; Alt-F8 (111)
    {86, goToEnd, Way::Jump},    // Ctrl-PgDn (118); Shift-F3
    {80, lineDown},              // Down; Alt-F9 (112)
    {81, pageDown},              // PgDn; Alt-F10 (113)
};

template <std::size_t N> void dispatch(const KeyBinding (&table)[N], std::uint8_t key) {
  for (const KeyBinding& k : table) {
    if (k.code == key) {
      const Place before = currentPlace();
      k.action();
      if (k.way == Way::Jump) noteJump(before);
      return;
    }
  }
}

} // namespace

void runCommandLoop() {
  bool extended = false;
  do {
    state.lastKey = upperKey(readKey());
    // Kept apart from extendedKey, which a command that reads keys of its own changes.
    extended = extendedKey;
    if (extended)
      dispatch(ExtendedKeys, state.lastKey);
    else
      dispatch(PlainKeys, state.lastKey);
    drawPosition();
    noteView();
  } while (extended || state.lastKey != KeyQuit);
}
