// Page view speed: one line drawn, one page redrawn, and a whole book paged through
// with PgDn by the complete program in the script host.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "book/book_image.h"
#include "book/dictionary.h"
#include "host/script_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/page_view.h"
#include "reader/reader_state.h"
#include "reader/startup.h"

namespace {

// A book like a real one: a margin, emphasis, tabs and dictionary codes on most lines.
BookSpec sampleBook(unsigned lines) {
  BookSpec b;
  b.title = "Bench";
  b.leftMargin = 4;
  b.dictionaryUsed = true;
  for (unsigned i = 1; i <= lines; ++i) {
    std::string line = benchLine(i);
    if (i % 7 == 0) line = "\tTabbed\tcolumns\there";
    b.lines.push_back(line);
  }
  return b;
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
    if (!runToEnd()) s.SkipWithError("the program did not end with q");
  }
  s.counters["pages"] = static_cast<double>(lines / 22);
}
BENCHMARK(BM_PageDownWholeBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
