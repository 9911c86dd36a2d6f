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
  std::string path;              // the file written (its links followed)
  std::string replaces;          // the ordinary file it takes the place of when closed, if any
  GlyphEncoder glyphs = nullptr; // UTF-8 text, or the PC's bytes
  bool pendingCr = false;        // a CR written last, to be a line end if LF follows
  int unfinishedSlot = -1;       // where the file is kept for dosRemoveUnfinished
  // dosCreate failed because an ordinary file stands under the name and its folder
  // takes no new file to replace it with.
  bool notReplaceable = false;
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
// Creates the file, or replaces it when it exists. Never waits for a reader of a
// pipe: a pipe nobody reads cannot be created. An ordinary file that exists (also
// behind a symbolic link, which keeps pointing where it pointed) is not touched until
// the new one is complete: it is written beside it, with its mode, and takes its
// place at dosClose. Where the folder takes no new file beside it, the old file is
// not written in place either: the create fails with notReplaceable set. A file the
// user may not write, or a running program, cannot be created.
bool dosCreate(const char* name, DosFile& file);
void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size);
// Hands bytes to the file through its buffer; false when a write to the file failed
// (the buffer goes to the file whenever it is full). A device that takes nothing is
// waited for only a short time, and not at all once Esc has been pressed
// (platform/device_write.h).
bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count);
// Flushes the buffer and closes; false when any write since the open, the flush or
// the close failed. A file written beside the one it replaces takes that one's place
// only when all of it was written; otherwise the old file stays as it was.
bool dosClose(DosFile& file);
bool dosDelete(const char* name);
// Closes the file and deletes what it created: a new file is removed (only while it
// is still the ordinary file that was opened, same device and inode), a file written
// beside an old one is removed and the old one stays as it was, and a device or a
// pipe is only closed.
void dosDiscard(DosFile& file);

// Back to power-on: no file open (called by the machine's reset).
void resetFiles();
// Removes what the files created and not yet closed or discarded have written: a new
// file (while it is still the one created), or the hidden file beside an old one, which
// stays as it was. Runs as an exit handler (Ctrl-Break, SIGTERM, SIGHUP), and may be
// called from a signal handler: it only looks at plain arrays and calls stat and
// unlink.
void dosRemoveUnfinished();
