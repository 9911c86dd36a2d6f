// Books longer than one volume: whether a book fits in one, and its split into
// volumes, each a complete book of whole sections (a section too long for one is
// continued in the next under its heading), as few as the text needs and of
// balanced size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_source.h"

// False when the book needs more lines, bytes of text or sections than one book holds;
// fault then gives the figures and the last section that fits whole, at the heading of
// the first one that does not.
bool fitsOneVolume(const SourceBook& book, SourceError& fault);

// The book as volumes, each with the title and volume number, its own contents menu
// and an Info line "Volume 2 of 3", and each but the last ending with a line naming
// the next volume's file ("Continued in novel-3", from the book's name out as
// volumeFileName makes it). False, with why, when the volumes cannot be made.
bool splitIntoVolumes(const SourceBook& book, const std::string& out,
                      std::vector<BookSpec>& volumes, std::string& why);

// The file of volume k (from 1) of a book written as out: novel-1, novel-2 ...;
// before the extension for a page or a Windows book: novel-1.html, novel-1.exe.
std::string volumeFileName(const std::string& out, std::size_t k);
