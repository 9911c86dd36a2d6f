// Boxes, pop-up windows and cursor control: framed boxes, pop-ups that save and
// restore the screen under them (save buffers from the heap pool), screen reads,
// and the hardware cursor's position, shape and visibility.
#pragma once

#include <cstdint>

// Each open pop-up has one record holding what closing it needs: the saved rectangle, including
// any shadow, the cells in buffer, and the cursor's position and shape. openPopup allocates both
// record and buffer and closePopup releases both, so callers hold no handle and can close only the
// newest.
struct PopupRecord {
  std::uint8_t* buffer;
  std::uint8_t left, top, right, bottom;
  std::uint8_t cursorColumn, cursorRow;
  std::uint8_t cursorStart, cursorEnd;
};

constexpr unsigned MaxPopups = 10;
extern PopupRecord* popupStack[MaxPopups];
// Number of open pop-ups; the newest is popupStack[popupDepth - 1].
extern std::uint8_t popupDepth;
extern std::uint8_t normalCursorStart;
extern std::uint8_t shadowFg;
extern std::uint8_t shadowBg;

void windowsStart();

void drawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
             std::uint8_t fg, std::uint8_t bg, std::uint8_t style);
void drawFramedArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                    std::uint8_t fg, std::uint8_t bg, std::uint8_t style);
void openPopup(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t fg, std::uint8_t bg, std::uint8_t style);
// Does nothing when no pop-up is open.
void closePopup();
// The caller provides the buffer, two bytes per cell: 80 columns by 25 rows take 4000.
void saveRegion(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                std::uint8_t* buffer);
void restoreRegion(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                   const std::uint8_t* buffer);
void readScreenCell(std::uint8_t column, std::uint8_t row, std::uint8_t& attr, std::uint8_t& ch);
std::uint8_t readScreenChar(std::uint8_t column, std::uint8_t row);

void gotoXY(std::uint8_t column, std::uint8_t row);
std::uint8_t whereX();
std::uint8_t whereY();
void getCursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& startLine,
               std::uint8_t& endLine);
// Takes the same 1-based values that getCursor returns.
void setCursorPos(std::uint8_t column, std::uint8_t row);
void setCursorShape(std::uint8_t startLine, std::uint8_t endLine);
void showCursor();
void hideCursor();
