// Colour schemes and the two status lines: the title and section name on row 1, the
// position and the key help on the bottom row.
#pragma once

#include <cstdint>

#include "toolkit/short_string.h"

constexpr unsigned ColourSchemeCount = 19;

struct ColourScheme {
  std::uint8_t normalAttr;
  std::uint8_t emphasisAttr;
  std::uint8_t statusAttr;
};

extern const ColourScheme ColourSchemes[ColourSchemeCount];

void applyColourScheme(std::uint8_t scheme);
void setPromptAttr();
void useNormalAttr();
void clearBottomRow();
void drawStatusLines();
void drawPosition();
// The menu item whose section holds line: the last item starting at or before it, and
// item 1 while the line lies before every section (0 in a book without items).
std::uint8_t menuItemOfLine(std::uint16_t line);
void writeCentered(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t attr,
                   const ShortString& text);
ShortString intToText(std::uint16_t value, std::int16_t width);
