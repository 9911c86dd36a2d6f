// The book compression table: 128 entries of 1 to 5 characters, one for each
// dictionary code 127 to 254. The reader and the authoring tool share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr unsigned DictionaryEntries = 128;

struct DictionaryEntry {
  std::uint8_t length;
  std::uint8_t chars[5];
  std::string_view text() const { return {reinterpret_cast<const char*>(chars), length}; }
};

extern const DictionaryEntry Dictionary[DictionaryEntries];

// The entry of dictionary code c (127 to 254).
inline const DictionaryEntry& dictionaryEntry(std::uint8_t c) {
  return Dictionary[c - 127];
}
