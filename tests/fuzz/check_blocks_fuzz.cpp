// Fuzz target: octavo check on arbitrary blocks, and the reader on every pair of
// blocks the check finds no fault in.
//
// Input: as mutated_blocks.h describes.
//
// Checked: the check itself does not fail; and blocks it passes are safe for the
// reader: a run over a fixed walk through every command (menu, moves, search,
// sideways scroll, Info box, export, printing) keeps every invariant of
// reader_runner.h and ends with exit code 0 or 255.
#include <cstdint>

#include "authoring/book_check.h"
#include "tests/fuzz/mutated_blocks.h"
#include "tests/fuzz/reader_runner.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzReaderSetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BookBlocks blocks;
  if (!mutatedBlocks(data, size, blocks)) return 0;
  const BlockReport report = checkBlocks(blocks);
  if (report.faults.empty())
    fuzzReaderRun(blocks, nullptr, nullptr, MachineConfig{}, {}, walkThroughEveryCommand());
  return 0;
}
