// Code page 437, the PC character set: every byte as its glyph.
#pragma once

#include <cstdint>
#include <string>

extern const char32_t Cp437ToUnicode[256];
extern const char Cp437ToAscii[257];

// The UTF-8 encoding of one code point.
inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Exported text for today's editors (OCTAVO_EXPORT=utf-8): the PC character as the
// glyph the screen shows, appended as UTF-8 (a GlyphEncoder, platform/dos_files.h).
void appendCp437Glyph(std::uint8_t byte, std::string& text);
