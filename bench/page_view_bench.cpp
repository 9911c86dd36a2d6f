// Page view speed: one line drawn, one page redrawn, and a whole book paged through
// with PgDn by the complete program in the script host.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authoring/book_blocks.h"
#include "book/book_image.h"
#include "book/dictionary.h"
#include "host/script_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/page_view.h"
#include "reader/reader_state.h"
#include "reader/startup.h"

namespace {

struct ProgramEnded {
  int exitCode;
};
[[noreturn]] void throwOnHalt(int code) {
  throw ProgramEnded{code};
}

// A book like a real one: a margin, emphasis, tabs and dictionary codes on most lines.
BookSpec sampleBook(unsigned lines) {
  BookSpec b;
  b.title = "Bench";
  b.leftMargin = 4;
  b.dictionaryUsed = true;
  // Two dictionary codes, whatever the table's entries for them are.
  const std::string the(1, static_cast<char>(FirstDictionaryCode)),
      ing(1, static_cast<char>(FirstDictionaryCode + 2));
  for (unsigned i = 1; i <= lines; ++i) {
    std::string line = "Line " + std::to_string(i) + the +
                       "quick\x06"
                       "brown\x05"
                       " fox jump" +
                       ing + "over" + the + "lazy dog\t" + "and on" + the + "other side";
    if (i % 7 == 0) line = "\tTabbed\tcolumns\there";
    b.lines.push_back(line);
  }
  return b;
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
  state = ReaderState{};
  const char* argv[] = {"reader"};
  runtimeSetArguments(1, argv);
  runtimeSetHaltHook(throwOnHalt);
  std::vector<ScriptStep> steps;
  if (!parseKeyScript(keys, steps, error)) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::exit(1);
  }
  scriptHostInstall(std::move(steps), "");
  std::memcpy(&bookHeader(), blocks.header.data(), HeaderBlockSize);
  std::memcpy(&bookText(), blocks.text.data(), TextBlockSize);
}

void BM_DrawLine(benchmark::State& s) {
  loadAndReset(blocksOf(sampleBook(300)), "");
  startProgram();
  state.hScroll = static_cast<std::uint8_t>(s.range(0));
  std::uint16_t n = 1;
  for (auto _ : s) {
    drawLine(n, 2);
    n = static_cast<std::uint16_t>(n % 300 + 1);
  }
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_DrawLine)->Arg(0)->Arg(20);

void BM_RedrawPage(benchmark::State& s) {
  loadAndReset(blocksOf(sampleBook(300)), "");
  startProgram();
  for (auto _ : s) redrawPage();
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_RedrawPage);

// Start-up, PgDn until the last page, then q: the whole program as a user drives it.
void BM_PageDownWholeBook(benchmark::State& s) {
  const unsigned lines = 900;
  const BookBlocks book = blocksOf(sampleBook(lines));
  std::string keys;
  for (unsigned top = 1; top + 22 < lines; top += 22) keys += "PgDn ";
  keys += "q";
  for (auto _ : s) {
    loadAndReset(book, keys);
    try {
      runProgram();
    } catch (const ProgramEnded& e) {
      if (e.exitCode != 0) s.SkipWithError("the program did not end with q");
    }
  }
  s.counters["pages"] = static_cast<double>(lines / 22);
}
BENCHMARK(BM_PageDownWholeBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
