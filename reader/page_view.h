// The page view: book lines drawn on the text rows straight from their stored bytes,
// with emphasis colours and the sideways scroll, and the ten movements.
#pragma once

#include <cstdint>

void drawLine(std::uint16_t n, std::uint8_t row);

// Where line n's characters stand on its row in the present view: character k (1 to
// 255) of the line as expandLine gives it without format codes is drawn at screen
// column column[k], or not at all where that is 0 (scrolled off, a section mark,
// past the right edge, an item that does not fit).
struct LineColumns {
  std::uint8_t column[256];
};
void lineColumns(std::uint16_t n, LineColumns& columns);
void redrawPage();
void scrollText(bool insertAtTop);

void lineUp();
void lineDown();
void pageUp();
void pageDown();
void goToStart();
void goToEnd();
void shiftLeft();
void shiftRight();
void tabRight();
void tabLeft();
