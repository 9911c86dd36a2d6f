// Greek and Cyrillic letters as a book writes them: the PC's own Greek letters where
// it has one by another code, else Latin letters.
#pragma once

#include <cstdint>

// Which warning a stand-in belongs to: each character its own, or one for all the
// letters of an alphabet written in Latin letters.
enum class LetterGroup : std::uint8_t { None, Greek, Cyrillic };

// The stand-in (PC codes) of a Greek or Cyrillic letter, or nullptr.
const char* alphabetStandIn(char32_t cp, LetterGroup& group);
