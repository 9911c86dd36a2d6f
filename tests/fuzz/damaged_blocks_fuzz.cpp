// Fuzz target: the reader on arbitrary blocks, with no check before it: the reader's
// own start-up check must stand between any image and a crash.
//
// Input: as mutated_blocks.h describes.
//
// Checked: every image either is refused at start-up (exit code 2 before the program
// has waited for anything, so nothing was drawn; and octavo check finds a fault in it)
// or runs the walk through every command keeping every invariant of reader_runner.h,
// ending with exit code 0 or 255.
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
  const int code = fuzzReaderRun(blocks, nullptr, nullptr, MachineConfig{}, {},
                                 walkThroughEveryCommand(), RunMayBeRefused);
  if (code == ExitDamagedBook && checkBlocks(blocks).faults.empty())
    fuzzBroken("a book octavo check passes was refused as damaged");
  return 0;
}
