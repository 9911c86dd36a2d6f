// The screen renderer's own cost per frame: a first frame of a full 80 x 25 page, a
// page turned (every text row new), a one-line scroll, and a frame with no change
// (what every key test while the program polls costs).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/screen_renderer.h"

namespace {

struct Page {
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(25 * 160);
  VideoState video;
  Page() {
    video.cursorStart = 14;
    video.cursorEnd = 0;
    video.blinkEnabled = false;
  }
  void draw(int top) {
    for (int row = 0; row < 25; ++row) {
      std::string text = row == 0    ? std::string("Title of the book")
                         : row == 24 ? "Line " + std::to_string(top) + " of 1000"
                                     : "Line " + std::to_string(top + row - 1) +
                                           " of the book, with a few more words on it";
      text.resize(80, ' ');
      for (int c = 0; c < 80; ++c) {
        memory[row * 160 + c * 2] = static_cast<std::uint8_t>(text[c]);
        memory[row * 160 + c * 2 + 1] = row == 0 || row == 24 ? 0x70 : 0x1E;
      }
    }
  }
};

TerminalCaps caps() {
  TerminalCaps c;
  c.cursorUnderline = "\x1b[3 q";
  c.cursorBlock = "\x1b[1 q";
  return c;
}

void BM_FirstFrame(benchmark::State& state) {
  Page page;
  page.draw(1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    ScreenRenderer r(caps(), 25);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrame);

void BM_PageTurned(benchmark::State& state) {
  Page page;
  ScreenRenderer r(caps(), 25);
  page.draw(1);
  r.frame(page.memory.data(), page.video);
  int top = 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    top = top == 1 ? 23 : 1;
    page.draw(top);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageTurned);

void BM_LineScrolled(benchmark::State& state) {
  Page page;
  ScreenRenderer r(caps(), 25);
  int top = 1;
  page.draw(top);
  r.frame(page.memory.data(), page.video);
  std::size_t bytes = 0;
  for (auto _ : state) {
    page.draw(++top);
    r.scrolled(1, 2, 80, 24, false);
    bytes = r.frame(page.memory.data(), page.video).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LineScrolled);

void BM_UnchangedFrame(benchmark::State& state) {
  Page page;
  ScreenRenderer r(caps(), 25);
  page.draw(1);
  r.frame(page.memory.data(), page.video);
  for (auto _ : state) benchmark::DoNotOptimize(r.frame(page.memory.data(), page.video));
}
BENCHMARK(BM_UnchangedFrame);

} // namespace

BENCHMARK_MAIN();
