// What becomes of a character a book source holds: stored as its code page 437 code,
// written as a plain stand-in when the PC character set lacks it (’ as ', — as --,
// ő as ö), or refused, with words that say why and what to write instead.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/alphabet_stand_ins.h"

enum class CharFate : std::uint8_t {
  Stored,   // code page 437 has it: code
  StandIn,  // written as standIn (PC codes; empty: left out)
  Reserved, // its code is one the stored line uses for itself: code
  NoCode,   // neither a code nor a sensible stand-in
};

struct PcCharacter {
  CharFate fate = CharFate::NoCode;
  std::uint8_t code = 0;
  std::string standIn;                   // PC codes
  LetterGroup group = LetterGroup::None; // a letter of an alphabet written in Latin ones
};

// cp is neither a control character nor a tilde (the caller refuses those).
PcCharacter pcCharacter(char32_t cp);

// "written as '", "written as a blank", "left out": the end of a substitution warning.
std::string standInWords(const std::string& standIn);

// For a Reserved character: what its code does in a book and what to write instead.
std::string reservedAdvice(char32_t cp, std::uint8_t code);

// "’ (U+2019)"; the glyph is left out for characters that show nothing.
std::string describeCharacter(char32_t cp);
