// Printing on an HP laser (PCL) or Epson dot-matrix (ESC/P) printer on LPT1: the
// printer question, the range, the page length and the pause question, then the
// lines as text with page headers and the printer's codes for bold, italic and
// underline.
#pragma once

#include <cstdint>

#include "toolkit/short_string.h"

// The print command (key P).
void printRange();

// The printer on the first parallel port is ready: its BIOS status byte ANDed with
// B8h is 90h (not busy, selected, paper, no I/O error).
bool printerReady();
// Fills printerCodes slots 1 to 7 for laserPrinter and sets pageLength to 66.
void setPrinterCodes();
// One write of the string to the printer, with no line end; a failure sets ioFailed
// and nothing more is sent until it is cleared.
void sendPrinterString(const ShortString& text);
// One byte of a line, translated for the printer (control strings for the format
// codes, CR LF for 13, plain characters for box lines, ...).
void printChar(std::uint8_t ch);
// The header of page pageNumber: the number right-aligned in 73 columns, a period,
// and six line ends.
void printPageHeader();
// "  PRINTING (press Esc to cancel)  " at the left of the bottom row, yellow on blue.
void showPrintingBanner();
