// The one-line editor through which the user types every text the reader asks for:
// a field of fixed width with insert and overwrite, Home, End, Left, Right, Del,
// Backspace, and Enter, Esc, Up or Down to end the edit. A text pasted while it runs is
// typed into the field character by character, under the same rules (keyboard_buffer.h).
#pragma once

#include <cstdint>

#include "toolkit/short_string.h"

ShortString editLine(std::uint8_t column, std::uint8_t row, std::uint16_t width,
                     const ShortString& defaultText, std::uint8_t& exitKey);
void editField(std::uint8_t column, std::uint8_t row, std::uint8_t width, const ShortString& prompt,
               ShortString& text, std::uint8_t& exitKey);
void writeTextAt(std::uint8_t column, std::uint8_t row, const ShortString& text);
void setEditCursor();
