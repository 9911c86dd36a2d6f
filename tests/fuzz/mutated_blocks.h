// The blocks of the block fuzz targets: a base book (one of a few well-formed books,
// or blocks of filler) with bytes changed by the input, and the walk through every
// command that the reader is run with on them.
//
// Input: the first byte chooses the base (bit 0 clear: one of the well-formed books,
// by the second byte; set: blocks of filler bytes), then every four bytes change one
// byte of the blocks: three bytes of place (header, then text) and the new value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "authoring/book_blocks.h"
#include "host/script_host.h"

// False for an input too short to choose a base.
bool mutatedBlocks(const std::uint8_t* data, std::size_t size, BookBlocks& blocks);

// Menu, moves, search, sideways scroll, Info box, export and printing, then Q.
std::vector<ScriptStep> walkThroughEveryCommand();
