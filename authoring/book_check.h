// Checking two book blocks against the book format for the tool: the reader's own
// rules of a book image, each fault and note named with its place in the blocks.
#pragma once

#include <string>
#include <vector>

#include "authoring/book_blocks.h"

struct BlockFinding {
  std::string place; // "header byte 159 (menuItemCount)", "text byte 812 (line 3)"
  std::string message;
};

struct BlockReport {
  std::vector<BlockFinding> faults; // the reader may show or do wrong things
  std::vector<BlockFinding> notes;  // not how books are made, but safe for the reader
};

// The rules of book/book_check.h, every finding named with its place. The header block
// must be 36,946 bytes and the text block 64,512 bytes; a report for blocks of other
// sizes holds only that fault.
BlockReport checkBlocks(const BookBlocks& blocks);
