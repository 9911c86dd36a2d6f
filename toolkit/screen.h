// Display detection, attributes and direct screen output: text goes straight into
// the cells of screen memory, one store per cell, with the retrace wait on a colour
// adapter that needs it.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/short_string.h"

extern std::uint16_t videoSegment; // B000h in mode 7, B800h otherwise
extern bool waitForRetrace;        // a colour adapter without EGA/VGA

void screenStart();

std::uint8_t videoMode();
bool isColourDisplay();
bool isEgaOrBetter();
std::uint8_t makeAttr(std::uint8_t fg, std::uint8_t bg);
void setBlinkOff(std::uint8_t displayKind);
void restoreBlink(std::uint8_t displayKind);

void fastWrite(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const ShortString& text);
// The same for characters that are not a string of their own (a dictionary entry, one
// character), and for count copies of one character.
void fastWrite(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::string_view text);
void fastFill(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint8_t ch,
              unsigned count);
void writeAt(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
             const ShortString& text);
void writeCenteredBetween(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                          std::uint8_t bg, const ShortString& text);
void clearArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t fg, std::uint8_t bg);
void fillArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
              std::uint8_t fg, std::uint8_t bg, std::uint8_t ch);
void colourArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                std::uint8_t fg, std::uint8_t bg);
void writeChars(std::uint8_t column, std::uint8_t row, const ShortString& text);
void writeAttrs(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint16_t count);
ShortString repeatChar(std::uint8_t count, std::uint8_t ch);

// One cell of screen memory, read or stored under the retrace wait when it is on.
// Offsets are from the start of screen memory.
std::uint8_t readScreenByte(std::size_t offset);
void storeScreenByte(std::size_t offset, std::uint8_t value);
