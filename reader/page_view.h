// The page view: book lines drawn on the text rows straight from their stored bytes,
// with emphasis colours and the sideways scroll, and the ten movements.
#pragma once

#include <cstdint>

void drawLine(std::uint16_t n, std::uint8_t row);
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
