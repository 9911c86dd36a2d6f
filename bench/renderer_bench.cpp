// The screen renderer's own cost per frame, on screens of 25, 50 and 200 rows: a first
// frame of a full page, a page turned (every text row new), a one-line scroll, and a
// frame with no change (what every key test while the program polls costs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/screen_renderer.h"

namespace {

struct Page {
  int rows;
  std::vector<std::uint8_t> memory;
  VideoState video;
  explicit Page(int screenRows)
      : rows(screenRows), memory(static_cast<std::size_t>(screenRows) * 160) {
    video.cursorStart = 14;
    video.cursorEnd = 0;
    video.blinkEnabled = false;
  }
  void drawRow(int row, int top) {
    const bool status = row == 0 || row == rows - 1;
    std::string text = row == 0          ? std::string("Title of the book")
                       : row == rows - 1 ? "Line " + std::to_string(top) + " of 1000"
                                         : "Line " + std::to_string(top + row - 1) +
                                               " of the book, with a few more words on it";
    text.resize(80, ' ');
    for (int c = 0; c < 80; ++c) {
      memory[static_cast<std::size_t>(row * 160 + c * 2)] = static_cast<std::uint8_t>(text[c]);
      memory[static_cast<std::size_t>(row * 160 + c * 2 + 1)] = status ? 0x70 : 0x1E;
    }
  }
  void draw(int top) {
    for (int row = 0; row < rows; ++row) drawRow(row, top);
  }
  // What the console's line delete in the page window and the new bottom line and
  // status line leave: the text rows moved up by one.
  void scrollOneLine(int top) {
    std::copy(memory.begin() + 2 * 160, memory.begin() + (rows - 1) * 160, memory.begin() + 160);
    drawRow(rows - 2, top);
    drawRow(rows - 1, top);
  }
};

TerminalCaps caps() {
  TerminalCaps c;
  c.cursorUnderline = "\x1b[3 q";
  c.cursorBlock = "\x1b[1 q";
  return c;
}

void BM_FirstFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Page page(rows);
  page.draw(1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    ScreenRenderer r(caps(), rows);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrame)->Arg(25)->Arg(50)->Arg(200);

void BM_PageTurned(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Page page(rows);
  ScreenRenderer r(caps(), rows);
  page.draw(1);
  r.frame(page.memory.data(), page.video);
  int top = 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    top = top == 1 ? rows - 2 : 1;
    page.draw(top);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageTurned)->Arg(25)->Arg(50)->Arg(200);

void BM_LineScrolled(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Page page(rows);
  ScreenRenderer r(caps(), rows);
  int top = 1;
  page.draw(top);
  r.frame(page.memory.data(), page.video);
  std::size_t bytes = 0;
  for (auto _ : state) {
    page.scrollOneLine(++top);
    r.scrolled(1, 2, 80, rows - 1, false);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LineScrolled)->Arg(25)->Arg(50)->Arg(200);

void BM_UnchangedFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Page page(rows);
  ScreenRenderer r(caps(), rows);
  page.draw(1);
  r.frame(page.memory.data(), page.video);
  for (auto _ : state) benchmark::DoNotOptimize(r.frame(page.memory.data(), page.video));
}
BENCHMARK(BM_UnchangedFrame)->Arg(25)->Arg(50)->Arg(200);

// Rows that moved as a block with no scroll hint (as after a PgDn keeps its last line,
// or a redraw one line on): the renderer finds the shift itself.
void BM_ScrollFound(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Page page(rows);
  ScreenRenderer r(caps(), rows);
  int top = 1;
  page.draw(top);
  r.frame(page.memory.data(), page.video);
  std::size_t bytes = 0;
  for (auto _ : state) {
    page.draw(++top);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ScrollFound)->Arg(25)->Arg(50)->Arg(200);

} // namespace

BENCHMARK_MAIN();
