// Search and export speed on a maximal book (a full 64,512-byte text block): a search
// for a text that is in no line, through the whole program in the script host and as
// the scan alone, and the export of the whole book to a file. The exported file is
// left at OCTAVO_BENCH_EXPORT_FILE (default /tmp/octavo-bench-export.txt) for the
// comparison with less (bench/search_vs_less.py), which also runs the book's own
// program in a terminal (written with --write-reader).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "bench/bench_support.h"
#include "book/book_image.h"
#include "book/text_block.h"
#include "host/script_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/reader_state.h"
#include "reader/search.h"
#include "reader/startup.h"

namespace {

const char* const AbsentText = "zqxjv";

// Lines like a real book's (a margin, emphasis, a tab, dictionary codes), added
// until the text block is full to its last byte.
BookSpec maximalBook() {
  BookSpec b;
  b.title = "Bench";
  b.leftMargin = 4;
  b.dictionaryUsed = true;
  std::size_t used = 0;
  for (unsigned i = 1;; ++i) {
    std::string line = benchLine(i);
    if (used + line.size() + 1 > TextBlockSize) {
      line.assign(TextBlockSize - used - 1, 'x');
      b.lines.push_back(line);
      break;
    }
    used += line.size() + 1;
    b.lines.push_back(line);
  }
  return b;
}

const BookBlocks& book() {
  static const BookBlocks blocks = blocksOf(maximalBook());
  return blocks;
}

void loadAndReset(const std::string& keys) {
  loadAndReset(book(), keys);
}

std::string exportPath() {
  const char* p = std::getenv("OCTAVO_BENCH_EXPORT_FILE");
  return p && *p ? p : "/tmp/octavo-bench-export.txt";
}

// Start-up, F with the absent text and the global scope, the scan of every line,
// the failure message, q.
void BM_FindAbsentWholeProgram(benchmark::State& s) {
  const std::string keys = std::string("f \"") + AbsentText + "\" Enter g q";
  for (auto _ : s) {
    loadAndReset(keys);
    if (!runToEnd()) s.SkipWithError("the program did not end with q");
  }
  s.counters["lines"] = static_cast<double>(state.lineCount);
  s.counters["matched"] = state.lastMatchLine != 0;
}
BENCHMARK(BM_FindAbsentWholeProgram)->Unit(benchmark::kMicrosecond);

// The scan alone: a Repeat over the whole book, no questions.
void BM_FindAbsentScan(benchmark::State& s) {
  loadAndReset("");
  startProgram();
  state.searchTyped = makeString(AbsentText);
  state.searchKey = makeString("ZQXJV");
  state.rangeFirst = 1;
  state.rangeLast = state.lineCount;
  state.repeatingSearch = true;
  for (auto _ : s) {
    state.lastMatchLine = 0;
    findText();
  }
  s.counters["lines"] = static_cast<double>(state.lineCount);
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * TextBlockSize);
}
BENCHMARK(BM_FindAbsentScan)->Unit(benchmark::kMicrosecond);

// Start-up, T, W, the file name, every line written through the export buffer, q.
void BM_ExportWholeBook(benchmark::State& s) {
  const std::string path = exportPath();
  const std::string keys = "t w \"" + path + "\" Enter q";
  for (auto _ : s) {
    s.PauseTiming();
    ::unlink(path.c_str());
    s.ResumeTiming();
    loadAndReset(keys);
    if (!runToEnd()) s.SkipWithError("the program did not end with q");
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  long size = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  s.counters["fileBytes"] = static_cast<double>(size);
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * size);
}
BENCHMARK(BM_ExportWholeBook)->Unit(benchmark::kMicrosecond);

// Writes the maximal book into the generic reader program, for runs in a terminal.
int writeReader(const char* out) {
  std::FILE* in = std::fopen(OCTAVO_READER_PATH, "rb");
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", OCTAVO_READER_PATH);
    return 1;
  }
  std::vector<std::uint8_t> program;
  for (int c; (c = std::fgetc(in)) != EOF;) program.push_back(static_cast<std::uint8_t>(c));
  std::fclose(in);
  std::string error;
  if (!writeBlocksIntoProgram(program, book(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::FILE* o = std::fopen(out, "wb");
  if (!o || std::fwrite(program.data(), 1, program.size(), o) != program.size() ||
      std::fclose(o) != 0) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  ::chmod(out, 0755);
  return 0;
}

} // namespace

// "--write-reader OUT" writes the book's program; anything else runs the benchmarks.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-reader") == 0) return writeReader(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
