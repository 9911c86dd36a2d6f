// Colour schemes and the status lines.
#include "reader/status_lines.h"

#include "platform/console.h"
#include "reader/reader_state.h"
#include "toolkit/screen.h"

const ColourScheme ColourSchemes[ColourSchemeCount] = {
    {0x07, 0x0E, 0x70}, // 0
    {0x07, 0x0C, 0x80}, // 1
    {0x07, 0x0C, 0x40}, // 2
    {0x07, 0x0E, 0x80}, // 3
    {0x07, 0x0F, 0x1E}, // 4
    {0x0F, 0x0E, 0x4F}, // 5
    {0x02, 0x03, 0x80}, // 6
    {0x0E, 0x0F, 0x1F}, // 7
    {0x03, 0x0F, 0x90}, // 8
    {0x03, 0x0F, 0x30}, // 9
    {0x1F, 0x1E, 0x90}, // 10
    {0x1F, 0x1E, 0x70}, // 11
    {0x1F, 0x1E, 0x30}, // 12
    {0x1E, 0x1F, 0x70}, // 13
    {0x1A, 0x1F, 0x90}, // 14
    {0x9F, 0x9E, 0x70}, // 15
    {0x5E, 0x5F, 0x40}, // 16
    {0x8F, 0x8E, 0x70}, // 17
    {0x6E, 0x6F, 0x40}, // 18
};

void applyColourScheme(std::uint8_t scheme) {
  const ColourScheme& s = ColourSchemes[scheme < ColourSchemeCount ? scheme : ColourSchemeCount - 1];
  state.normalAttr = s.normalAttr;
  state.emphasisAttr = s.emphasisAttr;
  state.statusAttr = s.statusAttr;
}

void setPromptAttr() {
  const std::uint8_t scheme = state.header->colourScheme;
  state.promptAttr = scheme == 4 || scheme == 7 ? makeAttr(15, 0) : makeAttr(15, 1);
}

void useNormalAttr() { consoleAttr = state.normalAttr; }

// Not yet built: the status lines and the position field.
void clearBottomRow() {}
void drawStatusLines() {}
void drawPosition() {}
void writeCentered(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const ShortString&) {}
ShortString intToText(std::uint16_t, std::int16_t) { return {}; }
