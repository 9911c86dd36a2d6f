// The terminal host beside less: the same text, the same pseudo-terminal (80 columns,
// 25, 50 and 200 rows), the same keys as a terminal sends them. Measures the time to
// the first full screen, the bytes, the time and the CPU per PgDn and per Down, the CPU
// used while idle for 5 seconds and the peak memory, and prints the tables for
// bench/README.md.
//
//   terminal_vs_less [presses [rows...]]      (default 40 presses of each key; 25 50 200)
//
// OCTAVO_BENCH_WRAP runs the reader under a command (blank-separated words, the book's
// path appended): "strace -f -o /tmp/trace", "valgrind --tool=callgrind", "perf record";
// OCTAVO_BENCH_WRAP_LESS less. OCTAVO_BENCH_KEYS=down or pgdn presses only that key.
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/line_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Columns = 80;
int Rows = 25; // of the run being measured
constexpr int TextLines = 1790;
constexpr int FirstScreenStarts = 15;
constexpr int QuietMs = 40; // no output for this long: the program has finished drawing

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Prose-like lines of 40 to 76 characters, the same every run.
std::vector<std::string> makeText(int lines) {
  static const char* words[] = {"the",   "reader", "turns", "a",     "page",  "and",   "finds",
                                "that",  "every",  "line",  "of",    "this",  "book",  "was",
                                "set",   "by",     "hand",  "in",    "an",    "old",   "shop",
                                "where", "type",   "cases", "stood", "along", "walls", "quietly"};
  std::vector<std::string> out;
  unsigned seed = 12345;
  for (int i = 0; i < lines; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t target = 40 + (seed >> 16) % 37;
    std::string line = std::to_string(i + 1) + ".";
    while (line.size() < target) {
      seed = seed * 1103515245u + 12345u;
      const std::string w = words[(seed >> 16) % (sizeof words / sizeof *words)];
      if (line.size() + 1 + w.size() > 76) break;
      line += " " + w;
    }
    out.push_back(line);
  }
  return out;
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
};

class Pty {
public:
  explicit Pty(const Program& p) {
    winsize ws{};
    ws.ws_row = Rows;
    ws.ws_col = Columns;
    int slave = -1;
    openpty(&master_, &slave, nullptr, nullptr, &ws);
    vt_ = vterm_new(Rows, Columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(master_);
      close(slave);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("LESS");
      unsetenv("LESSOPEN");
      unsetenv("LESSCLOSE");
      unsetenv("OCTAVO_SCRIPT");
      std::vector<char*> argv;
      for (const auto& a : p.argv) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(slave);
  }
  ~Pty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    vterm_free(vt_);
    close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Reads until the row shows the text; milliseconds since the program started.
  double waitForRow(int row, const std::string& text, int timeoutMs = 5000) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until && rowText(row).find(text) == std::string::npos) readFor(5);
    return msSince(started_);
  }
  // Sends a key and reads until the output has been quiet for QuietMs: the bytes that
  // came and the time from the key to the last of them.
  void press(const std::string& key, std::size_t& bytes, double& ms) {
    drain();
    const auto sent = Clock::now();
    if (write(master_, key.data(), key.size()) < 0) return;
    bytes = 0;
    auto last = sent;
    auto quietFrom = Clock::now();
    while (std::chrono::duration<double, std::milli>(Clock::now() - quietFrom).count() < QuietMs) {
      const std::size_t n = readFor(5);
      if (n) {
        bytes += n;
        last = Clock::now();
        quietFrom = last;
      }
    }
    ms = std::chrono::duration<double, std::milli>(last - sent).count();
  }
  void drain() {
    while (readFor(QuietMs)) {
    }
  }
  bool sawApplicationCursorKeys() const { return appCursor_; }
  std::string rowText(int row) const {
    std::string s;
    for (int c = 0; c < Columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
      const std::uint32_t g = cell.chars[0] ? cell.chars[0] : ' ';
      s += g < 128 ? static_cast<char>(g) : '?';
    }
    return s;
  }
  // CPU time used so far, in milliseconds (the scheduler's nanosecond count).
  double cpuMs() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
  }
  long peakKb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
  }
  int quit(const std::string& key) {
    if (write(master_, key.data(), key.size()) < 0) return -1;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
      readFor(10);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }

private:
  std::size_t readFor(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return 0;
    char buf[16384];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return 0;
    const std::string_view s(buf, static_cast<std::size_t>(n));
    if (s.find("\x1b[?1h") != std::string_view::npos) appCursor_ = true;
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }

  int master_ = -1;
  pid_t pid_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  Clock::time_point started_;
  bool appCursor_ = false;
};

struct Result {
  double firstScreenMs = 0;
  double bytesPerPgDn = 0, msPerPgDn = 0, cpuPerPgDn = 0;
  double bytesPerDown = 0, msPerDown = 0, cpuPerDown = 0;
  double idleCpuMs = 0;
  long peakKb = 0;
  int exitCode = -1;
};

// The middle of the times: the machine is shared, and a few presses land on a busy moment.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// firstRow/firstText: where the first full screen shows its last text line. homeKey
// goes back to the first line (not measured) when the next PgDn would reach the end.
Result measure(const Program& p, int firstRow, const std::string& firstText, int presses,
               int pagesInText, const std::string& homeKey, const std::string& quitKey) {
  Result r;
  Pty pty(p);
  r.firstScreenMs = pty.waitForRow(firstRow, firstText);
  pty.drain();
  std::size_t bytes = 0;
  double ms = 0;
  std::vector<double> times;
  double cpu = 0;
  // OCTAVO_BENCH_KEYS=down or pgdn: only that key (for a profile of one key).
  const char* only = std::getenv("OCTAVO_BENCH_KEYS");
  const bool pgDn = !only || std::string(only) == "pgdn";
  const bool down = !only || std::string(only) == "down";
  for (int i = 0; i < presses && pgDn; ++i) {
    if (i > 0 && i % pagesInText == 0) pty.press(homeKey, bytes, ms);
    const double before = pty.cpuMs();
    pty.press("\x1b[6~", bytes, ms);
    cpu += pty.cpuMs() - before;
    r.bytesPerPgDn += static_cast<double>(bytes) / presses;
    times.push_back(ms);
  }
  r.msPerPgDn = median(times);
  r.cpuPerPgDn = cpu / presses;
  pty.press(homeKey, bytes, ms);
  times.clear();
  cpu = 0;
  const std::string downKey = pty.sawApplicationCursorKeys() ? "\x1bOB" : "\x1b[B";
  for (int i = 0; i < presses && down; ++i) {
    const double before = pty.cpuMs();
    pty.press(downKey, bytes, ms);
    cpu += pty.cpuMs() - before;
    if (std::getenv("OCTAVO_BENCH_VERBOSE"))
      std::fprintf(stderr, "%s Down %zu bytes %.2f ms\n", p.name.c_str(), bytes, ms);
    r.bytesPerDown += static_cast<double>(bytes) / presses;
    times.push_back(ms);
  }
  r.msPerDown = median(times);
  r.cpuPerDown = cpu / presses;
  const double cpuBefore = pty.cpuMs();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  r.idleCpuMs = pty.cpuMs() - cpuBefore;
  r.peakKb = pty.peakKb();
  r.exitCode = pty.quit(quitKey);
  return r;
}

// The time to the first full screen, the middle of `starts` starts of each program,
// the two taking turns (the machine is shared: turns see the same moments).
void firstScreens(const Program& reader, const std::string& readerText, const Program& less,
                  const std::string& lessText, int starts, Result& r, Result& l) {
  std::vector<double> a, b;
  for (int i = 0; i < starts; ++i) {
    {
      Pty pty(reader);
      a.push_back(pty.waitForRow(Rows - 2, readerText));
    }
    {
      Pty pty(less);
      b.push_back(pty.waitForRow(Rows - 2, lessText));
    }
  }
  r.firstScreenMs = median(a);
  l.firstScreenMs = median(b);
}

void printTable(int presses, const Result& reader, const Result& less) {
  std::printf("| measure (80 x %d pty, xterm-256color, %d presses each) | reader | less | "
              "reader / less |\n",
              Rows, presses);
  std::printf("|---|---|---|---|\n");
  auto row = [](const char* what, double a, double b, int decimals) {
    char fa[32], fb[32];
    std::snprintf(fa, sizeof fa, "%.*f", decimals, a);
    std::snprintf(fb, sizeof fb, "%.*f", decimals, b);
    if (b > 0)
      std::printf("| %s | %s | %s | %.2f |\n", what, fa, fb, a / b);
    else
      std::printf("| %s | %s | %s | - |\n", what, fa, fb);
  };
  row("time to the first full screen, median of 15 starts (ms)", reader.firstScreenMs,
      less.firstScreenMs, 2);
  row("bytes written per PgDn", reader.bytesPerPgDn, less.bytesPerPgDn, 0);
  row("time per PgDn, key to last byte, median (ms)", reader.msPerPgDn, less.msPerPgDn, 2);
  row("CPU per PgDn, mean (ms)", reader.cpuPerPgDn, less.cpuPerPgDn, 3);
  row("bytes written per Down", reader.bytesPerDown, less.bytesPerDown, 0);
  row("time per Down, key to last byte, median (ms)", reader.msPerDown, less.msPerDown, 2);
  row("CPU per Down, mean (ms)", reader.cpuPerDown, less.cpuPerDown, 3);
  row("CPU while idle for 5 s (ms)", reader.idleCpuMs, less.idleCpuMs, 2);
  row("peak memory, VmHWM (KB)", static_cast<double>(reader.peakKb),
      static_cast<double>(less.peakKb), 0);
  std::printf("\nexit codes after q: reader %d, less %d\n\n", reader.exitCode, less.exitCode);
}

} // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::atoi(argv[1]) : 40;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {25, 50, 200};
  // About 105 KB of text, nearly all the book's text block takes.
  const std::vector<std::string> text = makeText(TextLines);

  // The text for less, and a book executable with the same lines.
  const std::string dir = "/tmp";
  const std::string textPath = dir + "/octavo-bench-text-" + std::to_string(getpid()) + ".txt";
  const std::string bookPath = dir + "/octavo-bench-book-" + std::to_string(getpid());
  {
    std::ofstream out(textPath);
    for (const auto& l : text) out << l << '\n';
  }
  {
    std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
    std::vector<std::uint8_t> program((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    BookSpec spec;
    spec.title = "Benchmark";
    for (const auto& l : text) spec.lines.push_back(storeLine(l));
    spec.dictionaryUsed = true;
    BookBlocks blocks;
    std::string error;
    if (!buildBlocks(spec, blocks, error) || !writeBlocksIntoProgram(program, blocks, error)) {
      std::fprintf(stderr, "cannot make the book: %s\n", error.c_str());
      return 1;
    }
    std::ofstream out(bookPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(program.data()),
              static_cast<std::streamsize>(program.size()));
    out.close();
    chmod(bookPath.c_str(), 0755);
  }

  auto wrapped = [](const char* variable, std::vector<std::string> command) {
    std::vector<std::string> out;
    if (const char* wrap = std::getenv(variable)) {
      std::istringstream words(wrap);
      for (std::string w; words >> w;) out.push_back(w);
    }
    out.insert(out.end(), command.begin(), command.end());
    return out;
  };
  const std::vector<std::string> readerArgv = wrapped("OCTAVO_BENCH_WRAP", {bookPath});
  const std::vector<std::string> lessArgv = wrapped("OCTAVO_BENCH_WRAP_LESS", {"less", textPath});
  for (const int rows : sizes) {
    Rows = rows;
    // The reader shows lines 1 to rows - 2 on rows 2 to rows - 1; less shows lines 1 to
    // rows - 1. A PgDn moves a screen less one line or so: stay clear of the end.
    const int pages = (TextLines - rows) / rows - 1;
    Result reader =
        measure({"reader", readerArgv}, rows - 2, text[rows - 3], presses, pages, "\x1b[H", "q");
    Result less = measure({"less", lessArgv}, rows - 2, text[rows - 2], presses, pages, "g", "q");
    firstScreens({"reader", readerArgv}, text[rows - 3], {"less", lessArgv}, text[rows - 2],
                 FirstScreenStarts, reader, less);
    printTable(presses, reader, less);
  }
  std::remove(textPath.c_str());
  std::remove(bookPath.c_str());
  return 0;
}
