// Unicode text to the PC character set: UTF-8 decoding and the code page 437 code of
// each character a book source may use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decodes the UTF-8 character at text[at]; advances at. False on a malformed sequence
// (at then moves past the bad byte).
bool decodeUtf8(std::string_view text, std::size_t& at, char32_t& cp);

// The CP437 code that shows cp; false when the PC character set has no such glyph.
// Blank is 32 (never 0); U+00A0 is 255.
bool unicodeToCp437(char32_t cp, std::uint8_t& code);

// Text of the book (PC codes) as UTF-8, for messages that quote it: each code as the
// glyph the screen shows for it (255 as a no-break space).
std::string pcToUtf8(std::string_view pc);
