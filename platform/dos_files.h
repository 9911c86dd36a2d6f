// DOS file services for the program: open for reading, create or truncate, buffered
// writes through a buffer the caller owns, close and delete, each with a result.
// Names go to the file system as given, relative to the working directory; nothing
// in a name is expanded or run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How a file the program creates holds its text: the PC's bytes as written, or, with
// a glyph encoder, text for today's editors: each byte as the UTF-8 of its glyph and
// each line end (CR LF) as LF. The encoder appends a byte's glyph to the text.
using GlyphEncoder = void (*)(std::uint8_t byte, std::string& text);

struct DosFile {
  int handle = -1;
  std::uint8_t* buffer = nullptr; // the caller's output buffer, or none
  std::size_t bufferSize = 0;
  std::size_t buffered = 0;
  bool failed = false;      // a write or flush has failed since the file was opened
  bool regular = false;     // the name was an ordinary file when it was opened
  std::uint64_t device = 0; // which file it was, to delete only that one
  std::uint64_t inode = 0;
  GlyphEncoder glyphs = nullptr; // UTF-8 text, or the PC's bytes
  bool pendingCr = false;        // a CR written last, to be a line end if LF follows
};

// Files created from now on hold UTF-8 text through this encoder; nullptr (as after
// the machine's reset) keeps the PC's bytes.
void dosSetTextGlyphs(GlyphEncoder glyphs);

// Opens for reading. A directory is not a file and does not open, as under DOS.
// Never waits (a pipe without a writer opens at once).
bool dosOpenRead(const char* name, DosFile& file);
// Whether something other than a directory stands under the name, also when it
// cannot be opened for reading.
bool dosExists(const char* name);
// Creates the file, or truncates it when it exists. Never waits for a reader of a
// pipe: a pipe nobody reads cannot be created.
bool dosCreate(const char* name, DosFile& file);
void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size);
// Hands bytes to the file through its buffer; false when a write to the file failed
// (the buffer goes to the file whenever it is full).
bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count);
// Flushes the buffer and closes; false when any write since the open, the flush or
// the close failed. The file's identity stays in the record for dosDeleteCreated.
bool dosClose(DosFile& file);
bool dosDelete(const char* name);
// Deletes the name only while it is the ordinary file the record was opened on
// (same device and inode): a device or a pipe under the name is left alone.
bool dosDeleteCreated(const char* name, const DosFile& closed);
