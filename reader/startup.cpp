// The program's main sequence, the reader's start-up and its shutdown.
#include "reader/startup.h"

#include "book/book_check.h"
#include "book/book_image.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "reader/book_memory.h"
#include "reader/command_loop.h"
#include "reader/contents_menu.h"
#include "reader/page_view.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "toolkit/windows.h"

namespace {

constexpr std::uint8_t HighestScheme = 18;
constexpr std::size_t ColourArgumentChars = 6;
constexpr int ExitDamagedBook = 2;

// Channel 0, low byte then high byte, in mode 2 (rate generator) or 3 (square wave);
// a reload count of 0 keeps the standard tick rate.
constexpr std::uint8_t TimerMode2 = 0x34;
constexpr std::uint8_t TimerMode3 = 0x36;

void programTimer(std::uint8_t controlWord) {
  portOut(TimerControlPort, controlWord);
  portOut(TimerDataPort, 0x00);
  portOut(TimerDataPort, 0x00);
}

void timerEnd() {
  programTimer(TimerMode3);
}

void timerStart() {
  addExitHandler(timerEnd);
  programTimer(TimerMode2);
}

// A book image damaged after it was built (a bad copy, flipped bits, blocks forced
// together) could make the reader read outside its blocks: such a book is refused
// before anything is drawn, and the authoring tool's check tells what is wrong.
void refuseDamagedBook() {
  if (bookImageSound(bookHeader(), bookText())) return;
  consoleWrite("\r\n");
  consoleWrite("This book is damaged and cannot be read.\r\n");
  consoleWrite("For details, run: octavo check ");
  consoleWrite(paramStr(0));
  consoleWrite("\r\n");
  haltProgram(ExitDamagedBook);
}

} // namespace

void readColourArgument() {
  applyColourScheme(isColourDisplay() ? state.header->colourScheme : 0);
  if (paramCount() != 1) return;
  const std::string argument = paramStr(1).substr(0, ColourArgumentChars);
  std::int16_t number = 0;
  if (textToInt(argument, number) && number >= 0 && number <= HighestScheme) {
    applyColourScheme(static_cast<std::uint8_t>(number));
    return;
  }
  consoleWrite("\r\n");
  consoleWrite("Valid colours 0..");
  consoleWrite("18");
  consoleWrite("\r\n");
  haltProgram(0);
}

void startReader() {
  state.screenRows = consoleScreenRows();
  if (!isColourDisplay())
    state.displayKind = MonochromeDisplay;
  else
    state.displayKind = isEgaOrBetter() ? EgaVgaDisplay : ColourDisplay;
  setBlinkOff(state.displayKind);
  state.globalSearch = true;
  state.header = &bookHeader();
  state.textBlock = &bookText();
  readColourArgument();
  state.startAttr = consoleAttr;
  state.lineCount = state.header->lineCount.value();
  state.searchLine = 1;
  state.searchTyped = ShortString{};
  state.exportFileName = ShortString{};
  state.hScroll = 0;
  useNormalAttr();
  if (isColourDisplay()) {
    state.matchAttr = makeAttr(0, 3);
    setPromptAttr();
  } else {
    state.matchAttr = makeAttr(0, 7);
    state.promptAttr = makeAttr(15, 0);
  }
  fillArea(1, 1, 80, state.screenRows, 7, 0, ' ');
  hideCursor();
  state.topLine = 1;
  state.linesAbove = 0;
  state.menuChoice = 1;
  // The book's memory is read while the header is still as it was built: its identity
  // is a hash of the blocks.
  memoryStart();
  const std::uint8_t margin = state.header->leftMargin;
  state.marginText = fillString(' ', margin > 80 ? 80 : margin);
  prepareMenuItems();
  // OCTAVO_RESUME=yes: the page where the book was left, if it was, instead of the
  // first screen. Otherwise that place is one Backspace away.
  Place left;
  if (machineConfig().resume && placeLeftLastTime(left)) {
    goToPlace(left);
    drawStatusLines();
  } else if (state.header->menuItemCount <= 1) {
    drawStatusLines();
    redrawPage();
  } else {
    showContentsMenu();
  }
  noteView();
}

void stopReader() {
  restoreBlink(state.displayKind);
  showCursor();
  consoleAttr = state.startAttr;
  consoleClearScreen();
}

void keepReading() {
  keepMemory();
}

void startProgram() {
  consoleStart();
  refuseDamagedBook();
  printerOpen();
  screenStart();
  windowsStart();
  keyboardStart();
  timerStart();
  startReader();
}

void runProgram() {
  startProgram();
  runCommandLoop();
  stopReader();
  haltProgram(0);
}
