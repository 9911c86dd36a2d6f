// String utilities: a run of one character, an upper-cased copy, and the position of
// one string inside another (a skip-table scan).
#pragma once

#include "toolkit/short_string.h"

ShortString fillString(std::uint8_t ch, std::uint8_t n);
ShortString upperCopy(const ShortString& s);
// 1-based position of the first occurrence of pattern in text; 0 when there is none
// or when either is empty.
std::uint8_t findSubstring(const ShortString& pattern, const ShortString& text);
