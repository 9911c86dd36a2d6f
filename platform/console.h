// The text console of the run time: a window on the screen with its own cursor and
// current attribute, cursor-based text output, line insert and delete, the keyboard
// read (0 then the scan code for an extended key) and Ctrl-Break.
#pragma once

#include <cstdint>
#include <string_view>

// The console's current text attribute: what its text output, clear screen and line
// insert/delete fill with. The reader sets it directly.
extern std::uint8_t consoleAttr;

// Console start: switches a non-text video mode to mode 3, takes consoleAttr from the
// cell under the cursor with bit 7 cleared and makes the window the whole screen.
void consoleStart();

// Rows of the screen as the console sees them (its bottom window row + 1 at start).
std::uint8_t consoleScreenRows();

// Window and cursor, 1-based; gotoXY and whereX/whereY are relative to the window.
void consoleWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
void consoleGotoXY(std::uint8_t column, std::uint8_t row);
std::uint8_t consoleWhereX();
std::uint8_t consoleWhereY();

void consoleClearScreen(); // the window, in consoleAttr; cursor to (1, 1)
void consoleInsertLine();  // at the cursor row; the window's rows below move down
void consoleDeleteLine();  // at the cursor row; the rows below move up
// Text at the cursor in consoleAttr. CR, LF, BEL (the bell) and BS act as on the
// console; other bytes are shown as their glyphs. The window scrolls at its bottom.
void consoleWrite(std::string_view text);
void consoleWriteLine(std::string_view text);
void consoleSetRetraceWait(bool on);
bool consoleRetraceWait();

// Keyboard. keyPressed does not wait; readKeyByte waits, giving 0 and then the scan
// code for an extended key. Both end the program as Ctrl-Break does when a break
// has been requested.
bool consoleKeyPressed();
std::uint8_t consoleReadKeyByte();

// Ctrl-Break: empties the keyboard buffer, writes "^C" and a line break at the
// cursor, and ends the program with exit code 255 (the exit handlers run).
[[noreturn]] void consoleBreak();

// Back to power-on: the console as the machine starts (called by the machine's reset).
void resetConsole();
