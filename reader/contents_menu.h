// The contents menu (pick a section by arrow keys or by typing) and the Info box.
#pragma once

#include "book/book_header.h"

void prepareMenuItems();
void trimTrailingBlanks(BookString<40>& text);
void showContentsMenu();
void showInfoBox();
