// The page view (not yet built).
#include "reader/page_view.h"

void drawLine(std::uint16_t, std::uint8_t) {}
void redrawPage() {}
void scrollText(bool) {}
void lineUp() {}
void lineDown() {}
void pageUp() {}
void pageDown() {}
void goToStart() {}
void goToEnd() {}
void shiftLeft() {}
void shiftRight() {}
void tabRight() {}
void tabLeft() {}
