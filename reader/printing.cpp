// Printing: the lines of the chosen range sent to LPT1 page by page, each page
// headed by its number, with the book's format codes as the printer's control
// strings. Every piece goes to the printer as its own write. Esc between lines
// cancels; a write the printer did not take ends the run with "Printer not ready".
#include "reader/printing.h"

#include <array>
#include <string_view>

#include "book/expand_line.h"
#include "book/text_block.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "reader/output_range.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace {

constexpr std::int16_t DefaultPageLength = 66;
constexpr std::int16_t ShortestPage = 13;
constexpr std::int16_t LongestPage = 199;
constexpr std::int16_t PageMargins = 12; // six header lines and six lines at the foot
constexpr std::int16_t HeaderLines = 6;
constexpr std::int16_t PageNumberWidth = 73;
constexpr unsigned PageLengthChars = 8; // characters of the answer read as the number
constexpr unsigned PageLengthSlot = 7;

constexpr std::uint8_t Esc = 0x1B;
constexpr PcKey EscKey{Esc, scan::Esc};
constexpr std::uint8_t StatusMask = 0xB8;
constexpr std::uint8_t StatusReady = 0x90;

// --- the printer control table: slots 1 to 7 for each kind of printer ---

struct ControlString {
  std::uint8_t length;
  std::uint8_t bytes[7];
};

struct PrinterCodeRow {
  ControlString laser; // HP PCL
  ControlString epson; // Epson ESC/P
};

constexpr PrinterCodeRow PrinterCodeTable[PrinterCodeSlots] = {
    {{5, {Esc, '(', 's', '5', 'B'}}, {2, {Esc, 'E'}}},  // 1 bold on
    {{5, {Esc, '(', 's', '0', 'B'}}, {2, {Esc, 'F'}}},  // 2 bold off
    {{5, {Esc, '(', 's', '1', 'S'}}, {2, {Esc, '4'}}},  // 3 italic on
    {{5, {Esc, '(', 's', '0', 'S'}}, {2, {Esc, '5'}}},  // 4 italic off
    {{4, {Esc, '&', 'd', 'D'}}, {3, {Esc, '-', 0x01}}}, // 5 underline on
    {{4, {Esc, '&', 'd', '@'}}, {3, {Esc, '-', 0x00}}}, // 6 underline off
    {{4, {Esc, '&', 'l', 'P'}}, {2, {Esc, 'C'}}},       // 7 page length, completed when sent
};

// --- the character translation ---

// A byte of a line goes to the printer as the control string of a slot, or as the
// text given (nothing when it is empty).
struct PrintTranslation {
  std::uint8_t byte;
  std::uint8_t slot; // 1 to 6, or 0: send `text`
  std::string_view text;
};

constexpr PrintTranslation PrintTranslations[] = {
    {BoldOn, 1, {}},      {BoldOff, 2, {}},      {ItalicOn, 3, {}},    {ItalicOff, 4, {}},
    {UnderlineOn, 5, {}}, {UnderlineOff, 6, {}}, {LineEnd, 0, "\r\n"}, {TabCode, 0, "        "},
    {179, 0, "|"}, // single vertical line
    {186, 0, "|"}, // double vertical line
    {196, 0, "-"}, // single horizontal line
    {205, 0, "-"}, // double horizontal line
    {187, 0, " "}, // the eight corners
    {188, 0, " "},        {191, 0, " "},         {192, 0, " "},        {200, 0, " "},
    {201, 0, " "},        {217, 0, " "},         {218, 0, " "},        {SectionMark, 0, ""},
};

// For each byte, its row in PrintTranslations, or -1: sent unchanged.
constexpr std::array<int, 256> makeTranslationIndex() {
  std::array<int, 256> index{};
  for (int& i : index) i = -1;
  for (unsigned r = 0; r < std::size(PrintTranslations); ++r)
    index[PrintTranslations[r].byte] = static_cast<int>(r);
  return index;
}

constexpr std::array<int, 256> TranslationIndex = makeTranslationIndex();

void sendText(std::string_view t) {
  sendPrinterString(makeString(t));
}

void sendLineEnd() {
  printChar(LineEnd);
}

// The page-length command: slot 7 with the length as decimal digits before its
// final P (HP), or with one byte of the length's value after it (Epson).
ShortString pageLengthCommand() {
  const ShortString& slot = state.printerCodes[PageLengthSlot - 1];
  ShortString command;
  if (state.laserPrinter) {
    command = slot;
    truncateTo(command, slot.length - 1u);
    appendString(command, intToText(static_cast<std::uint16_t>(state.pageLength), 1));
    appendChar(command, slot.chars[slot.length - 1]);
  } else {
    command = slot;
    appendChar(command, static_cast<std::uint8_t>(state.pageLength));
  }
  return command;
}

// The page length as the prompt offers it; a refused negative number keeps its sign.
ShortString pageLengthText() {
  if (state.pageLength >= 0) return intToText(static_cast<std::uint16_t>(state.pageLength), 1);
  ShortString t = makeString("-");
  appendString(t, intToText(static_cast<std::uint16_t>(-state.pageLength), 1));
  return t;
}

// The first eight characters of the answer as a whole number: blanks before and after
// it are allowed, and the run time's number forms (a sign, "$" and hexadecimal digits).
bool readPageLength(const ShortString& answer, std::int16_t& number) {
  std::string_view t = text(answer).substr(0, PageLengthChars);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return textToInt(t, number);
}

// Esc waiting in the keyboard; any other key waiting is read and dropped.
bool escPressed() {
  if (!keyWaiting()) return false;
  const std::uint8_t key = readKey();
  return key == KeyEsc && !extendedKey;
}

// Asks the printer kind; false after Esc.
bool askPrinterKind() {
  static const KeySet answers = makeKeySet({KeyEnter, KeyEsc, 'E', 'H'});
  state.currentAttr = state.promptAttr;
  const std::uint8_t key = askChoice(
      state.currentAttr,
      makeString(" <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "),
      answers);
  useNormalAttr();
  drawStatusLines();
  if (key == KeyEsc) return false;
  state.laserPrinter = key == 'H';
  return true;
}

// Asks the range and the page length until both are settled; false after Esc.
bool askRangeAndPageLength() {
  for (;;) {
    chooseRange();
    if (state.escaped == KeyEsc) return false;
    const ShortString answer = editPrompt(makeString("Printing page length: "), pageLengthText());
    if (state.escaped == KeyEsc) return false;
    std::int16_t number = 0;
    if (!readPageLength(answer, number)) {
      state.pageLength = DefaultPageLength;
      continue;
    }
    state.pageLength = number;
    if (number >= ShortestPage && number <= LongestPage) return true;
  }
}

// The check before each line: Esc cancels the run, and a write the printer did not
// take ends it with the bell and "Printer not ready" (Esc pressed while a busy
// printer is waited for does not cut the line short: the line goes out, or the write
// gives up when the printer takes nothing for a while, and the run then ends as Esc
// ends it). True when the run ends here.
bool runStops() {
  if (escPressed()) {
    drawStatusLines();
    return true;
  }
  if (!state.ioFailed) return false;
  consoleWrite("\a");
  showMessageWaitEsc(makeString("Printer not ready"));
  drawStatusLines();
  return true;
}

} // namespace

bool printerReady() {
  Registers r;
  r.ax = 0x0200; // function 02h: get status
  r.dx = 0;      // printer 0, LPT1
  int17(r);
  return (r.ah() & StatusMask) == StatusReady;
}

void setPrinterCodes() {
  for (unsigned slot = 0; slot < PrinterCodeSlots; ++slot) {
    const ControlString& c =
        state.laserPrinter ? PrinterCodeTable[slot].laser : PrinterCodeTable[slot].epson;
    state.printerCodes[slot] =
        makeString(std::string_view(reinterpret_cast<const char*>(c.bytes), c.length));
  }
  state.pageLength = DefaultPageLength;
}

// One write to the printer. After a write it did not take nothing more is sent: the
// run ends at its next check.
void sendToPrinter(const std::uint8_t* bytes, std::size_t count) {
  if (state.ioFailed) return;
  if (!printerWrite(bytes, count)) state.ioFailed = true;
}

void sendPrinterString(const ShortString& t) {
  sendToPrinter(t.chars, t.length);
}

void printChar(std::uint8_t ch) {
  const int row = TranslationIndex[ch];
  if (row < 0) {
    sendToPrinter(&ch, 1);
    return;
  }
  const PrintTranslation& t = PrintTranslations[row];
  if (t.slot != 0)
    sendPrinterString(state.printerCodes[t.slot - 1]);
  else if (!t.text.empty())
    sendText(t.text);
}

void printPageHeader() {
  ShortString number = intToText(state.pageNumber, PageNumberWidth);
  appendChar(number, '.');
  sendPrinterString(number);
  for (int i = 0; i < HeaderLines; ++i) sendLineEnd();
}

void showPrintingBanner() {
  fastWrite(1, state.screenRows, makeAttr(14, 1), makeString("  PRINTING (press Esc to cancel)  "));
}

void printRange() {
  bool pauseEachPage = false;
  // A printer behind a print service is asked through its commands, which may keep
  // the answer for a while (a scheduler that has stopped answering): the bottom line
  // says what the reader waits for, and Esc gives the question up, which cancels the
  // command. Another printer answers at once, before this is ever drawn.
  fastWrite(1, state.screenRows, makeAttr(14, 1),
            makeString("  WAITING FOR THE PRINTER (press Esc to cancel)  "));
  const bool ready = printerReady();
  drawStatusLines();
  if (!ready && keyboardHolds(EscKey)) {
    while (!escPressed()) {
    }
    return;
  }
  if (!ready) {
    consoleWrite("\a");
    showMessageWaitEsc(makeString("Printer not ready"));
    drawStatusLines();
    return;
  }
  if (!askPrinterKind()) return;
  setPrinterCodes();
  if (!askRangeAndPageLength()) return;
  drawStatusLines();
  pauseEachPage = askYesNo(makeString("Pause after each page"));
  showPrintingBanner();

  state.ioFailed = false;
  sendPrinterString(pageLengthCommand());
  state.pageNumber = 1;
  std::uint16_t linesOnPage = 0;
  printPageHeader();
  const auto linesPerPage = static_cast<std::uint16_t>(state.pageLength - PageMargins);

  for (unsigned n = state.rangeFirst; n <= state.rangeLast; ++n) {
    if (runStops()) return;
    if (linesOnPage == linesPerPage) {
      if (state.laserPrinter)
        for (int i = 0; i < HeaderLines; ++i) sendLineEnd();
      else
        sendText("\f");
      ++state.pageNumber;
      if (state.ioFailed && runStops()) return; // not asked about a page not printed
      if (pauseEachPage) {
        if (!askYesNo(makeString("Continue with next page"))) return;
        showPrintingBanner();
      }
      printPageHeader();
      linesOnPage = 0;
    }
    ShortString expanded;
    expandLine(static_cast<std::uint16_t>(n), expanded, true);
    state.lineBuffer = state.marginText;
    appendString(state.lineBuffer, expanded); // cut at 255 characters
    for (unsigned i = 0; i < state.lineBuffer.length; ++i) printChar(state.lineBuffer.chars[i]);
    printChar(LineEnd);
    ++linesOnPage;
  }

  for (int i = (state.pageLength - HeaderLines) - linesOnPage; i > 0; --i) sendLineEnd();
  if (state.ioFailed && runStops()) return;
  drawStatusLines();
}
