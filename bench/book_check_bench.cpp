// The reader's start-up check of its book image (book/book_check.h), which runs at
// every start: a full text block of long lines, and the most lines a book holds. Also
// the book's identity (book/book_identity.h), the hash of both blocks that names its
// record of the place left and the bookmarks, taken at every start too.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "book/book_check.h"
#include "book/book_identity.h"

namespace {

// Lines of benchLine until the text block is full: the longest scan of the text.
BookSpec fullTextBlock() {
  BookSpec b;
  b.title = "Full text block";
  b.dictionaryUsed = true;
  std::size_t used = 0;
  for (unsigned i = 1; used + benchLine(i).size() + 1 <= TextBlockSize && i <= MaxLines; ++i) {
    b.lines.push_back(benchLine(i));
    used += benchLine(i).size() + 1;
  }
  for (unsigned k = 0; k < MaxMenuItems; ++k)
    b.sections.push_back({"Part " + std::to_string(k + 1),
                          static_cast<std::uint16_t>(1 + k * b.lines.size() / MaxMenuItems)});
  return b;
}

// 16,800 short lines: the most line table entries.
BookSpec mostLines() {
  BookSpec b;
  b.title = "Most lines";
  for (unsigned i = 1; i <= MaxLines; ++i) b.lines.push_back(std::to_string(i % 100));
  return b;
}

void checkImage(benchmark::State& st, const BookSpec& spec) {
  const BookBlocks blocks = blocksOf(spec);
  const auto& header = *reinterpret_cast<const BookHeader*>(blocks.header.data());
  const auto& text = *reinterpret_cast<const TextBlock*>(blocks.text.data());
  for (auto _ : st) {
    const bool sound = bookImageSound(header, text);
    benchmark::DoNotOptimize(sound);
    if (!sound) st.SkipWithError("the bench book is not sound");
  }
}

void BM_CheckFullTextBlock(benchmark::State& st) {
  checkImage(st, fullTextBlock());
}
BENCHMARK(BM_CheckFullTextBlock)->Unit(benchmark::kMicrosecond);

void BM_CheckMostLines(benchmark::State& st) {
  checkImage(st, mostLines());
}
BENCHMARK(BM_CheckMostLines)->Unit(benchmark::kMicrosecond);

void BM_BookIdentity(benchmark::State& st) {
  const BookBlocks blocks = blocksOf(fullTextBlock());
  const auto& header = *reinterpret_cast<const BookHeader*>(blocks.header.data());
  const auto& text = *reinterpret_cast<const TextBlock*>(blocks.text.data());
  for (auto _ : st) benchmark::DoNotOptimize(bookIdentity(header, text));
}
BENCHMARK(BM_BookIdentity)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
