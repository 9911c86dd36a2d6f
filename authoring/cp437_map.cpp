// Unicode text to the PC character set, built from the reader's own glyph table so
// that what the author writes is exactly what the screen shows.
#include "authoring/cp437_map.h"

#include <unordered_map>

#include "host/cp437.h"

// The lead byte gives the count of continuation bytes. The caller keeps at below text.size(), and
// ignores cp on false, as it may hold a partial value.
bool decodeUtf8(std::string_view text, std::size_t& at, char32_t& cp) {
  const auto b0 = static_cast<std::uint8_t>(text[at]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    ++at;
    return false;
  }
  if (at + static_cast<std::size_t>(extra) >= text.size()) {
    ++at;
    return false;
  }
  // A bad continuation byte skips only the lead byte, so the next call starts right after it. For
  // C3 A9, 3 << 6 | 0x29 gives U+00E9.
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++at;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms (C0 80 gives 0, below 0x80), surrogates and values past U+10FFFF; at
  // has then passed the whole sequence.
  static constexpr char32_t least[4] = {0, 0x80, 0x800, 0x10000};
  at += static_cast<std::size_t>(extra) + 1;
  return cp >= least[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

std::string pcToUtf8(std::string_view pc) {
  std::string s;
  // Without the unsigned cast, codes above 127 could index negatively.
  for (const char c : pc) appendUtf8(s, Cp437ToUnicode[static_cast<std::uint8_t>(c)]);
  return s;
}

bool unicodeToCp437(char32_t cp, std::uint8_t& code) {
  static const std::unordered_map<char32_t, std::uint8_t> table = [] {
    std::unordered_map<char32_t, std::uint8_t> t;
    // Counting down lets the lowest code win where codes share a glyph.
    for (int c = 255; c >= 1; --c) t[Cp437ToUnicode[c]] = static_cast<std::uint8_t>(c);
    return t;
  }();
  const auto it = table.find(cp);
  if (it == table.end()) return false;
  code = it->second;
  return true;
}
