// The contents menu (pick a section by arrow keys or by typing) and the Info box.
#pragma once

#include <cstdint>

#include "book/book_header.h"

void prepareMenuItems();
void trimTrailingBlanks(BookString<40>& text);
void showContentsMenu();
void showInfoBox();

// The menu's colours: items and frame in fg on bg, the current item in highlight.
struct MenuColours {
  std::uint8_t fg;
  std::uint8_t bg;
  std::uint8_t highlight;
};

// Where the items stand: one, two or three columns, each starting at a screen
// column; item m of a column lies on row base + its place within that column.
struct MenuLayout {
  std::uint8_t columns;   // 1 to 3
  std::uint8_t starts[3]; // screen column of each menu column
  std::uint8_t base;      // row above the first item of every column
  std::uint8_t last1;     // last item of column 1
  std::uint8_t last2;     // last item of column 2 (the item count with two columns)
  std::uint8_t count;     // number of items
};

// The Info box's colours (no highlight): white on blue, or light grey on black on a
// monochrome display. The keys-at-a-glance pop-up has them too.
MenuColours infoBoxColours();
// The colours for the display and the book's menuScheme; on a colour display a
// menuScheme above 3 is set to 1 in the header first.
MenuColours chooseMenuColours();
// The layout for the current items; with three columns items longer than 22
// characters are cut to 22 (in the header, for good) and menuItemWidth follows.
MenuLayout computeMenuLayout();
std::uint8_t menuItemColumn(const MenuLayout& layout);
std::uint8_t menuItemRow(const MenuLayout& layout);
void drawMenuItem(const MenuLayout& layout, const MenuColours& colours);
void drawMenuItemHighlighted(const MenuLayout& layout, const MenuColours& colours);
// Draws the menu and lets the user choose; the choice is left in menuChoice and
// escaped is 27 after Esc, else 0.
void chooseMenuItem(const MenuColours& colours);
