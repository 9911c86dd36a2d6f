// The text block: 64,512 bytes holding the book's lines back to back, each ended by
// byte 13, with dictionary codes and the byte classes below.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t TextBlockSize = 64512;

struct TextBlock {
  std::uint8_t bytes[TextBlockSize];
};

// Byte classes of a stored line.
constexpr std::uint8_t LineEnd = 13;
constexpr std::uint8_t TabCode = 9;
constexpr std::uint8_t RawLineMark = 1;   // as a line's first byte, in a book with a dictionary
constexpr std::uint8_t SectionMark = 126; // "~"
constexpr std::uint8_t UnderlineOn = 3;
constexpr std::uint8_t UnderlineOff = 4;
constexpr std::uint8_t BoldOff = 5;
constexpr std::uint8_t BoldOn = 6;
constexpr std::uint8_t ItalicOn = 16;
constexpr std::uint8_t ItalicOff = 17;
constexpr std::uint8_t FirstDictionaryCode = 127;
constexpr std::uint8_t LastDictionaryCode = 254;

constexpr bool isFormatCode(std::uint8_t b) {
  return b == UnderlineOn || b == UnderlineOff || b == BoldOff || b == BoldOn || b == ItalicOn ||
         b == ItalicOff;
}
constexpr bool isOnCode(std::uint8_t b) {
  return b == UnderlineOn || b == BoldOn || b == ItalicOn;
}
constexpr bool isDictionaryByte(std::uint8_t b) {
  return b >= FirstDictionaryCode && b <= LastDictionaryCode;
}
