// The writing side of the DOS file services that is the same on every system: the
// caller's buffer, the text for today's editors, and the glyph encoder files are
// created with. The system's own file (dos_files.cpp, dos_files_windows.cpp) opens,
// closes and replaces files.
#pragma once

#include "platform/dos_files.h"

// The encoder a file created now holds its text through (nullptr: the PC's bytes).
GlyphEncoder dosTextGlyphs();
// Writes what is still buffered (and a CR that no LF followed, as a character); false
// when any write since the file was opened has failed.
bool dosFinishWrites(DosFile& file);
