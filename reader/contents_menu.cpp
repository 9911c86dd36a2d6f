// The contents menu and the Info box (not yet built).
#include "reader/contents_menu.h"

void prepareMenuItems() {}
void trimTrailingBlanks(BookString<40>&) {}
void showContentsMenu() {}
void showInfoBox() {}
