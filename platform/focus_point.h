// Where a screen reader or braille display should look while the cursor is hidden:
// the start of the page's top line after a move, the match a search found. The PC
// had no such thing: the program says where, the screen shows nothing of it, and a
// host that draws on a terminal puts the terminal's hidden cursor there, which a
// screen reader follows and nobody sees.
#pragma once

#include "platform/screen_point.h"

// 1-based; {0, 0}: nowhere in particular (the cursor stays where drawing left it).
void setFocusPoint(ScreenPoint at);
ScreenPoint focusPoint();

// Back to nowhere (called by the machine's reset).
void resetFocusPoint();
