// The program's length-prefixed string.
#include "toolkit/short_string.h"

// Building and appending both stop at 255 bytes, dropping the excess without a signal; truncateTo
// lowers only the length, so the cut bytes stay in chars.
ShortString makeString(std::string_view t, unsigned limit) {
  ShortString s;
  appendText(s, t.substr(0, limit < 255 ? limit : 255));
  return s;
}

void appendChar(ShortString& s, std::uint8_t ch) {
  if (s.length < 255) s.chars[s.length++] = ch;
}

void appendText(ShortString& s, std::string_view t) {
  for (char c : t) {
    if (s.length == 255) return;
    s.chars[s.length++] = static_cast<std::uint8_t>(c);
  }
}

void truncateTo(ShortString& s, unsigned n) {
  if (s.length > n) s.length = static_cast<std::uint8_t>(n);
}
