// The program's string: one length byte and up to 255 character bytes of the PC
// character set, held in place with no allocation.
#pragma once

#include <cstdint>
#include <string_view>

struct ShortString {
  std::uint8_t length = 0;
  std::uint8_t chars[255] = {};
};

// The characters as a view (bytes as char).
inline std::string_view text(const ShortString& s) {
  return {reinterpret_cast<const char*>(s.chars), s.length};
}

// Builds a string from the first 255 bytes of t (or the first `limit`).
ShortString makeString(std::string_view t, unsigned limit = 255);
// Appends, cutting at 255 characters.
void appendChar(ShortString& s, std::uint8_t ch);
void appendText(ShortString& s, std::string_view t);
inline void appendString(ShortString& s, const ShortString& t) {
  appendText(s, text(t));
}
// Cuts to at most n characters.
void truncateTo(ShortString& s, unsigned n);
inline bool operator==(const ShortString& a, const ShortString& b) {
  return text(a) == text(b);
}
