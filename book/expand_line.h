// Line expansion: a stored line of the text block turned into plain text (tabs as
// eight blanks, dictionary codes expanded, format codes kept or dropped).
#pragma once

#include <cstdint>

#include "toolkit/short_string.h"

// Expands line n into result (its previous content replaced) and sets rawLine.
// A line number above lineCount gives the empty string and leaves rawLine alone.
void expandLine(std::uint16_t n, ShortString& result, bool keepFormat);
