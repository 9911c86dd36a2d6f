// Shared set-up of the reader benchmarks.
#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "book/book_image.h"
#include "host/script_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/reader_state.h"
#include "reader/startup.h"

namespace {
struct ProgramEnded {
  int exitCode;
};
// The throw unwinds out of the halting program to the catch in runToEnd, so a finished run hands
// back its exit code and the benchmark process goes on to its next iteration.
[[noreturn]] void throwOnHalt(int code) {
  throw ProgramEnded{code};
}
} // namespace

std::string benchLine(unsigned i) {
  // Two dictionary codes, whatever the table's entries for them are.
  const std::string the(1, static_cast<char>(FirstDictionaryCode)),
      ing(1, static_cast<char>(FirstDictionaryCode + 2));
  // The literal is split after \x06 because a hex escape takes every hex digit that follows:
  // written as one, the b of "brown" would join the escape.
  return "Line " + std::to_string(i) + the + "quick\x06" + "brown\x05" + " fox jump" + ing +
         "over" + the + "lazy dog\t" + "and on" + the + "other side";
}

BookBlocks blocksOf(const BookSpec& book) {
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(book, blocks, error)) {
    std::fprintf(stderr, "bench book does not fit: %s\n", error.c_str());
    std::exit(1);
  }
  return blocks;
}

void loadAndReset(const BookBlocks& blocks, const std::string& keys) {
  std::string error;
  machineReset(MachineConfig{});
  // The reader's state is global, so without this a run would start with what the previous one
  // left there.
  state = ReaderState{};
  const char* argv[] = {"reader"};
  runtimeSetArguments(1, argv);
  runtimeSetHaltHook(throwOnHalt);
  std::vector<ScriptStep> steps;
  if (!parseKeyScript(keys, steps, error)) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::exit(1);
  }
  scriptHostInstall(std::move(steps));
  std::memcpy(&bookHeader(), blocks.header.data(), HeaderBlockSize);
  std::memcpy(&bookText(), blocks.text.data(), TextBlockSize);
}

bool runToEnd() {
  try {
    runProgram();
  } catch (const ProgramEnded& e) {
    return e.exitCode == 0;
  }
  // A runProgram that returns without halting counts as a failure, like a nonzero exit code.
  return false;
}
