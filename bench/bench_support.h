// What the reader benchmarks share: a book line like a real one, books turned into
// blocks, and the whole program run in the script host on a book with a key script.
#pragma once

#include <string>

#include "authoring/book_blocks.h"

// Line i of a bench book: emphasis, a tab and two dictionary codes, about 60
// characters once expanded.
std::string benchLine(unsigned i);

// The book's blocks; ends the benchmark with a message when the book does not fit.
BookBlocks blocksOf(const BookSpec& book);

// Resets the machine and the reader, loads the blocks and installs the key script.
void loadAndReset(const BookBlocks& blocks, const std::string& keys);

// Runs the whole program until it ends; true when it ended with exit code 0.
bool runToEnd();
