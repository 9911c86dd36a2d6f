// The Windows console host. A console screen buffer is a PC text screen: cells of a
// character and an attribute whose bits are the PC's own (blue, green, red, intensity;
// the same again for the background). The host draws into a screen buffer of its own,
// made active while the program runs, so the user's screen is never written over: the
// changed rows of video memory go in one WriteConsoleOutput a frame, each cell as its
// CP437 glyph in Unicode, as the terminal host's glyph table has it. Keys arrive as
// console key events (no line editing, no echo, Ctrl-C as a key) and go to the BIOS
// keyboard buffer; Ctrl-Break and a closed window come through the control handler.
// On every way out (Q, Quit, Ctrl-Break, the window closed, a crash) the user's
// screen buffer is active again and the console's modes are as they were, with what
// the console wrote last ("^C", a message) shown there afterwards.
//
// The console's VT processing would do the same with the terminal host's renderer, but
// Wine's console, where the Windows edition is tested, reorders and loses parts of a
// long write of VT sequences; the cell API draws the same on every Windows console.
#include "host/windows/console_host.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "host/cp437.h"
#include "host/windows/console_keys.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FrameInterval = std::chrono::milliseconds(16); // at most about 60 a second
// While the program only asks whether a key waits (search, export, printing), the
// console is looked at at most this often (as the terminal host does).
constexpr auto LookInterval = std::chrono::milliseconds(2);
// How long a closed window waits for the program to end at its next wait before the
// console is given back from the handler's own thread (Windows allows about 5 s).
constexpr DWORD CloseGraceMs = 3000;
// The exit code of a program whose console window was closed, as Windows gives it.
constexpr UINT ClosedExitCode = 0xC000013A; // STATUS_CONTROL_C_EXIT
constexpr int Columns = 80;
constexpr int RowBytes = 160;
constexpr WORD Underscore = 0x8000; // COMMON_LVB_UNDERSCORE

HANDLE in = INVALID_HANDLE_VALUE;
HANDLE userScreen = INVALID_HANDLE_VALUE; // the user's screen buffer
HANDLE screen = INVALID_HANDLE_VALUE;     // the book's
DWORD userInMode = 0, userOutMode = 0;    // Wine keeps one output mode for all buffers
HANDLE wakeEvent = nullptr;               // set by the control handler
HANDLE endedEvent = nullptr;              // set once the program has given the console back

volatile LONG active = 0;       // the book's screen is showing (read by the handler)
volatile LONG interrupts = 0;   // Ctrl-C and Ctrl-Break not yet taken
volatile LONG closeRequest = 0; // the window closed, the user logs off, the system shuts down

bool mono = false;
std::vector<CHAR_INFO> shown; // what the book's screen buffer holds, row by row
int shownRows = 0;
bool shownBlink = false;
COORD shownCursor{-1, -1};
DWORD shownCursorSize = 0;
int shownCursorVisible = -1;
Clock::time_point lastFrame;
Clock::time_point lastLook;
bool framePending = false;
std::string consoleTail; // what the console wrote since the program last waited

// The user's window as it was: put back on leaving, over the user's own buffer, for a
// console that shares one buffer among all (Wine's, in a terminal, does).
std::vector<CHAR_INFO> userCells;
SMALL_RECT userWindow{};
COORD userCursor{};

// --- Cells ---------------------------------------------------------------------------

// The console attribute that shows a PC attribute: the same bits, but no blinking
// (with blinking on, bit 7 blinks and the background stays dark), and on the
// monochrome adapter its five looks: black, normal, intense, underlined, reverse.
WORD consoleAttribute(std::uint8_t attr, bool blinkEnabled) {
  const std::uint8_t bright = blinkEnabled ? 0 : (attr & 0x80);
  if (!mono) return static_cast<WORD>((attr & 0x7F) | bright);
  const int low = attr & 0x77;
  if (low == 0x00) return 0x00;
  if (low == 0x70) return static_cast<WORD>((attr & 0x08 ? 0x08 : 0x00) | (bright ? 0xF0 : 0x70));
  return static_cast<WORD>((attr & 0x08 ? 0x0F : 0x07) | ((attr & 0x07) == 1 ? Underscore : 0));
}

CHAR_INFO cellOf(std::uint8_t ch, std::uint8_t attr, bool blinkEnabled) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode[ch]); // all in the BMP
  cell.Attributes = consoleAttribute(attr, blinkEnabled);
  return cell;
}

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// --- The book's screen buffer -------------------------------------------------------

void windowSize(HANDLE buffer, int& rows, int& columns) {
  rows = 25;
  columns = Columns;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
}

// The buffer holds the screen and at least the window: no scrolling, and a window
// smaller than the screen scrolls over it as Windows lets any console window do.
void fitBuffer() {
  int rows = 0, columns = 0;
  windowSize(screen, rows, columns);
  const int screenRows = videoRows();
  const COORD size{static_cast<SHORT>(columns > Columns ? columns : Columns),
                   static_cast<SHORT>(rows > screenRows ? rows : screenRows)};
  SetConsoleScreenBufferSize(screen, size);
  shown.clear(); // drawn again whole
}

// Draws what changed: the rows from the first changed one to the last, in one write.
void drawCells() {
  const int rows = videoRows();
  const VideoState& v = videoState();
  if (rows != shownRows || v.blinkEnabled != shownBlink || shown.empty()) {
    shownRows = rows;
    shownBlink = v.blinkEnabled;
    fitBuffer();
    shown.assign(static_cast<std::size_t>(rows * Columns), CHAR_INFO{});
    for (CHAR_INFO& c : shown) c.Attributes = 0xFFFF; // unlike any cell: all drawn
  }
  const std::uint8_t* memory = videoMemory();
  int first = -1, last = -1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < Columns; ++c) {
      const std::uint8_t* m = memory + r * RowBytes + c * 2;
      const CHAR_INFO cell = cellOf(m[0], m[1], v.blinkEnabled);
      CHAR_INFO& s = shown[static_cast<std::size_t>(r * Columns + c)];
      if (sameCell(s, cell)) continue;
      s = cell;
      if (first < 0) first = r;
      last = r;
    }
  if (first < 0) return;
  SMALL_RECT rect{0, static_cast<SHORT>(first), Columns - 1, static_cast<SHORT>(last)};
  WriteConsoleOutputW(screen, &shown[static_cast<std::size_t>(first * Columns)],
                      COORD{Columns, static_cast<SHORT>(last - first + 1)}, COORD{0, 0}, &rect);
}

// The cursor: hidden by its shape (start line with bit 5, or start after end), else an
// underline of a third of the cell or less, or a block, as the terminal host shapes it.
void placeCursor() {
  const VideoState& v = videoState();
  const bool hidden = (v.cursorStart & 0x20) || (v.cursorStart & 0x1F) > (v.cursorEnd & 0x1F);
  const int cellLines = mono ? 14 : 8;
  const int height = (v.cursorEnd & 0x1F) - (v.cursorStart & 0x1F) + 1;
  const DWORD size = height * 3 <= cellLines ? 25 : 100;
  const int visible = hidden ? 0 : 1;
  if (visible != shownCursorVisible || size != shownCursorSize) {
    const CONSOLE_CURSOR_INFO info{size, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen, &info);
    shownCursorVisible = visible;
    shownCursorSize = size;
  }
  const COORD at{static_cast<SHORT>(v.cursorColumn), static_cast<SHORT>(v.cursorRow)};
  if (visible && (at.X != shownCursor.X || at.Y != shownCursor.Y)) {
    SetConsoleCursorPosition(screen, at);
    shownCursor = at;
  }
}

// --- Entering and leaving ----------------------------------------------------------

void keepUserScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(userScreen, &info)) return;
  userWindow = info.srWindow;
  userCursor = info.dwCursorPosition;
  const COORD size{static_cast<SHORT>(userWindow.Right - userWindow.Left + 1),
                   static_cast<SHORT>(userWindow.Bottom - userWindow.Top + 1)};
  userCells.assign(static_cast<std::size_t>(size.X) * static_cast<std::size_t>(size.Y),
                   CHAR_INFO{});
  SMALL_RECT rect = userWindow;
  if (!ReadConsoleOutputW(userScreen, userCells.data(), size, COORD{0, 0}, &rect))
    userCells.clear();
}

void restoreUserScreen() {
  if (userCells.empty()) return;
  const COORD size{static_cast<SHORT>(userWindow.Right - userWindow.Left + 1),
                   static_cast<SHORT>(userWindow.Bottom - userWindow.Top + 1)};
  SMALL_RECT rect = userWindow;
  WriteConsoleOutputW(userScreen, userCells.data(), size, COORD{0, 0}, &rect);
  SetConsoleCursorPosition(userScreen, userCursor);
}

bool enterConsole(std::string& error) {
  keepUserScreen();
  screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    error = "cannot make a screen buffer in the console";
    return false;
  }
  // Key events only: no line editing, no echo, Ctrl-C as a key (Ctrl-Break still comes
  // through the control handler); size changes reported. Quick edit stays as it was.
  SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                         (userInMode & ENABLE_QUICK_EDIT_MODE));
  SetConsoleActiveScreenBuffer(screen);
  InterlockedExchange(&active, 1);
  shown.clear();
  return true;
}

// Gives the console back; any thread may call it, once does it.
void leaveConsole() {
  if (InterlockedExchange(&active, 0) == 0) return;
  SetConsoleActiveScreenBuffer(userScreen);
  restoreUserScreen();
  SetConsoleMode(userScreen, userOutMode);
  SetConsoleMode(in, userInMode);
}

// Text on the user's screen, as glyphs, whatever the console's code page.
void writeGlyphs(const std::string& text) {
  std::wstring wide;
  for (char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == 7 || b == 8) continue;
    wide +=
        b == '\r' || b == '\n' ? static_cast<wchar_t>(b) : static_cast<wchar_t>(Cp437ToUnicode[b]);
  }
  DWORD written = 0;
  if (!wide.empty())
    WriteConsoleW(userScreen, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// --- Ctrl-C, Ctrl-Break, the window closed -----------------------------------------

// Runs in a thread of its own, which Windows starts for each event.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    if (InterlockedIncrement(&interrupts) > 1) {
      // The program has not taken the first one: it is stuck. End it here.
      leaveConsole();
      writeGlyphs("^C\r\n");
      ExitProcess(255);
    }
    SetEvent(wakeEvent);
    return TRUE;
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    // The program ends at its next wait, after its exit handlers (a printout waiting
    // for its idle time is sent). One that does not wait in time is ended from here.
    InterlockedExchange(&closeRequest, 1);
    SetEvent(wakeEvent);
    if (WaitForSingleObject(endedEvent, CloseGraceMs) != WAIT_OBJECT_0) {
      leaveConsole();
      ExitProcess(ClosedExitCode);
    }
    return TRUE;
  default:
    return FALSE;
  }
}

// A crash gives the console back before Windows reports it.
LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  leaveConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

// --- Drawing and reading ---------------------------------------------------------

// As the terminal host: a frame that is not urgent waits for the frame interval.
void draw(bool urgent) {
  if (!active) return;
  const Clock::time_point t = Clock::now();
  if (!urgent && t - lastFrame < FrameInterval) {
    framePending = true;
    return;
  }
  framePending = false;
  drawCells();
  placeCursor();
  lastFrame = t;
}

void takeEvents() {
  if (closeRequest) {
    runExitHandlers();
    leaveConsole();
    SetEvent(endedEvent);
    ExitProcess(ClosedExitCode);
  }
  if (InterlockedExchange(&interrupts, 0) > 0) keyboardRequestBreak();
}

// Takes the console's waiting events.
void readInput() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(in, &count) || count == 0) return;
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!ReadConsoleInputW(in, records, count < 64 ? count : 64, &got)) return;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      shown.clear(); // the buffer is fitted to the window and drawn again
      draw(true);
      continue;
    }
    if (r.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    const ConsoleKeyEvent event{k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode,
                                static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
    const auto key = pcKeyOfConsoleEvent(event);
    if (!key) continue;
    for (WORD n = 0; n < (k.wRepeatCount ? k.wRepeatCount : 1); ++n) {
      if (key->isBreak)
        keyboardRequestBreak();
      else
        keyboardPush(key->key);
    }
  }
}

int msUntil(Clock::time_point t) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return d < 0 ? 0 : static_cast<int>(d) + 1;
}

// Draws and takes keys until the deadline (none: until a key), returning early when
// a key or a break arrives if `untilKey`.
void pump(int timeoutMs, bool untilKey) {
  if (timeoutMs == 0) {
    const Clock::time_point now = Clock::now();
    if (now - lastLook < LookInterval) {
      takeEvents();
      return;
    }
    lastLook = now;
  }
  const bool forever = timeoutMs < 0;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    takeEvents();
    draw(timeoutMs != 0 && !keyboardHasKey());
    if (untilKey && (keyboardHasKey() || keyboardBreakRequested())) return;
    int wait = forever ? -1 : msUntil(deadline);
    if (timeoutMs == 0) wait = 0;
    if (framePending) {
      const int frameDue = msUntil(lastFrame + FrameInterval);
      if (wait < 0 || frameDue < wait) wait = frameDue;
    }
    const HANDLE handles[2] = {in, wakeEvent};
    const DWORD ready =
        WaitForMultipleObjects(2, handles, FALSE, wait < 0 ? INFINITE : static_cast<DWORD>(wait));
    if (ready == WAIT_OBJECT_0) readInput();
    takeEvents();
    if (untilKey && (keyboardHasKey() || keyboardBreakRequested())) return;
    if (timeoutMs == 0) return;
    if (!forever && Clock::now() >= deadline) return;
  }
}

// --- The host operations -----------------------------------------------------------

void hostWait(int timeoutMs) {
  consoleTail.clear();
  pump(timeoutMs, true);
}

// Each frame compares every cell: a scroll needs no hint.
void hostScrolled(int, int, int, int, bool) {}

void hostDelay(unsigned milliseconds) {
  consoleTail.clear();
  pump(static_cast<int>(milliseconds), false);
}

void hostBell() {
  MessageBeep(MB_OK);
}

void hostConsoleText(std::string_view text) {
  consoleTail.append(text);
}

void hostEnd(int) {
  const bool wasActive = active;
  leaveConsole();
  if (wasActive) writeGlyphs(consoleTail);
  consoleTail.clear();
  SetEvent(endedEvent);
}

void leaveAtExit() {
  leaveConsole();
}

} // namespace

int consoleHostRows() {
  int rows = 0, columns = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  windowSize(GetStdHandle(STD_OUTPUT_HANDLE), rows, columns);
  return rows;
}

bool consoleHostInstall(std::string& error) {
  in = GetStdHandle(STD_INPUT_HANDLE);
  userScreen = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(in, &userInMode)) {
    error = "standard input is not a console; the book must be read in a console window";
    return false;
  }
  if (!GetConsoleMode(userScreen, &userOutMode)) {
    error = "standard output is not a console; the book must be read in a console window";
    return false;
  }
  wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!wakeEvent || !endedEvent) {
    error = "cannot make an event for the console's signals";
    return false;
  }
  mono = machineConfig().adapter == Adapter::Mono;
  if (!enterConsole(error)) return false;
  // Ctrl-C is the book's even where a parent process chose to ignore it (a flag that
  // children inherit).
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(onControl, TRUE);
  SetUnhandledExceptionFilter(onCrash);
  std::atexit(leaveAtExit);
  hostInstall({hostWait, hostScrolled, hostDelay, hostBell, hostConsoleText, hostEnd});
  return true;
}
