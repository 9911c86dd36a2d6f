// Every way out of a running book in a real terminal: the book runs in a tmux pane,
// started by a small shell script that records the terminal's modes (stty -g) before
// and after and the exit status. Each way out must give the terminal back as it was:
// the same modes, the alternate screen left, the cursor visible, keypad and mouse
// modes off, no colour left in force, and the right exit status. A terminal that is
// closed under the book must end it. (Q, Ctrl-C, SIGINT, SIGTERM, SIGHUP and an
// invalid colour argument are the terminal host's own end-to-end tests.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "authoring/book_blocks.h"
#include "book/book_header.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* BookTitle = "Exit paths";

// The whole file, or what could be read of it: the /proc file of a process that
// ends meanwhile fails to read (ESRCH), which a stream would throw for.
std::string readFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Output of a shell command.
std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// A reader program carrying a small book of 60 numbered lines and no contents menu,
// damaged after it was built when `damage` is given.
void writeBook(const std::string& path, void (*damage)(BookBlocks&) = nullptr) {
  BookSpec spec;
  spec.title = BookTitle;
  for (int i = 1; i <= 60; ++i) spec.lines.push_back("Line " + std::to_string(i));
  BookBlocks blocks;
  std::string error;
  ASSERT_TRUE(buildBlocks(spec, blocks, error)) << error;
  if (damage) damage(blocks);
  const std::string reader = readFile(OCTAVO_READER_PATH);
  std::vector<std::uint8_t> program(reader.begin(), reader.end());
  ASSERT_TRUE(writeBlocksIntoProgram(program, blocks, error)) << error;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()),
             static_cast<std::streamsize>(program.size()));
  ::chmod(path.c_str(), 0755);
}

// One tmux server with one pane, all in a temporary directory of its own.
class Terminal {
public:
  Terminal() {
    char dir[] = "/tmp/octavo-exit-XXXXXX";
    dir_ = ::mkdtemp(dir) ? dir : "";
    tmux_ = "env -u TMUX tmux -S " + dir_ + "/socket -f /dev/null ";
  }
  ~Terminal() {
    capture(tmux_ + "kill-server 2>/dev/null");
    capture("rm -rf " + shellQuoted(dir_));
  }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void start(const std::string& command) {
    capture(tmux_ + "new-session -d -s exits -x 80 -y 25 " + shellQuoted(command));
  }
  void keys(const std::string& tmuxKeys) { capture(tmux_ + "send-keys -t exits " + tmuxKeys); }
  void command(const std::string& tmuxCommand) { capture(tmux_ + tmuxCommand); }
  void typeLine(const std::string& text) {
    capture(tmux_ + "send-keys -t exits -l " + shellQuoted(text));
    keys("Enter");
  }
  void resize(int columns, int rows) {
    capture(tmux_ + "resize-window -t exits -x " + std::to_string(columns) + " -y " +
            std::to_string(rows));
  }
  // A tmux format of the pane: "#{alternate_on}", "#{cursor_flag}", ...
  std::string format(const std::string& f) {
    std::string v = capture(tmux_ + "display-message -p -t exits " + shellQuoted(f));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }
  std::string screen() { return capture(tmux_ + "capture-pane -p -t exits"); }
  // Closes the terminal: the server ends and the pane's pseudo-terminal with it.
  void close() { capture(tmux_ + "kill-server"); }
  std::string screenWithAttributes() { return capture(tmux_ + "capture-pane -p -e -t exits"); }
  int panePid() { return std::atoi(format("#{pane_pid}").c_str()); }

  bool readerShows() {
    return format("#{alternate_on}") == "1" && screen().find(BookTitle) != std::string::npos;
  }
  bool screenHolds(const std::string& text) { return screen().find(text) != std::string::npos; }

private:
  std::string dir_;
  std::string tmux_;
};

// The process running `name` whose parent is `parent`, or 0.
pid_t childNamed(pid_t parent, const std::string& name) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  pid_t found = 0;
  while (dirent* e = ::readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char stateChar;
    pid_t ppid = 0;
    rest >> stateChar >> ppid;
    if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) {
      found = pid;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

// The modes a program leaves on: each must be back at what a shell expects.
void expectTerminalGivenBack(Terminal& t) {
  EXPECT_EQ(t.format("#{alternate_on}"), "0") << "alternate screen left";
  EXPECT_EQ(t.format("#{cursor_flag}"), "1") << "cursor visible";
  EXPECT_EQ(t.format("#{keypad_cursor_flag}"), "0") << "cursor keys in normal mode";
  EXPECT_EQ(t.format("#{keypad_flag}"), "0") << "keypad in normal mode";
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "0") << "no mouse reporting";
  EXPECT_EQ(t.format("#{insert_flag}"), "0") << "no insert mode";
  EXPECT_EQ(t.format("#{origin_flag}"), "0") << "no origin mode";
  EXPECT_EQ(t.format("#{wrap_flag}"), "1") << "line wrap on";
}

// The book runs from a plain sh (no job control, so the shell does not put the
// terminal's modes back itself), which then prints a line of its own: that line must
// come out in the terminal's default colours.
struct ExitRun {
  Terminal t;
  std::string script;

  explicit ExitRun(const std::string& arguments, void (*damage)(BookBlocks&) = nullptr) {
    writeBook(t.path("book"), damage);
    script = t.path("run.sh");
    std::ofstream(script) << "cd " << shellQuoted(t.dir()) << "\n"
                          << "ulimit -c 0\n"
                          << "stty -g > before\n"
                          << "./book " << arguments << "\n"
                          << "status=$?\n"
                          << "stty -g > after\n"
                          << "echo $status > status\n"
                          << "echo shell-after-the-book\n"
                          << "exec sleep 600\n";
    t.start("sh " + script);
  }
  bool ended() {
    return waitUntil([&] { return fileExists(t.path("status")); });
  }
  int status() { return std::atoi(readFile(t.path("status")).c_str()); }
  void expectGivenBack() {
    ASSERT_TRUE(waitUntil([&] { return t.screenHolds("shell-after-the-book"); }));
    EXPECT_EQ(readFile(t.path("after")), readFile(t.path("before"))) << "terminal modes (stty)";
    expectTerminalGivenBack(t);
    std::istringstream lines(t.screenWithAttributes());
    for (std::string line; std::getline(lines, line);)
      if (line.find("shell-after-the-book") != std::string::npos) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos)
            << "colours still in force after the book: " << line;
      }
  }
  pid_t readerPid() { return childNamed(t.panePid(), "book"); }
};

void pause(std::chrono::milliseconds ms = 150ms) {
  std::this_thread::sleep_for(ms);
}

struct ExitCase {
  const char* name;
  const char* arguments;
  std::function<void(ExitRun&)> leave; // after the book shows its page
  int status;                          // as the shell reports it
};

class ExitPaths : public ::testing::TestWithParam<ExitCase> {};

void sendSignal(ExitRun& run, int signal) {
  const pid_t pid = run.readerPid();
  ASSERT_GT(pid, 0) << "the book's process";
  ::kill(pid, signal);
}

TEST_P(ExitPaths, GiveTheTerminalBack) {
  const ExitCase& c = GetParam();
  ExitRun run(c.arguments);
  ASSERT_TRUE(waitUntil([&] { return run.t.readerShows(); })) << "the book did not show its page:\n"
                                                              << run.t.screen();
  c.leave(run);
  ASSERT_TRUE(run.ended()) << "the book did not end:\n" << run.t.screen();
  EXPECT_EQ(run.status(), c.status);
  run.expectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitPaths,
    ::testing::Values(
        ExitCase{"EscThenY", "",
                 [](ExitRun& r) {
                   r.t.keys("Escape");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Quit?"); }));
                   r.t.keys("y");
                 },
                 0},
        ExitCase{"EscThenEnter", "",
                 [](ExitRun& r) {
                   r.t.keys("Escape");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Quit?"); }));
                   r.t.keys("Enter");
                 },
                 0},
        ExitCase{"ResizeDuringAPrompt", "",
                 [](ExitRun& r) {
                   r.t.keys("Escape");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Quit?"); }));
                   r.t.resize(100, 30);
                   pause();
                   r.t.resize(80, 25);
                   pause();
                   r.t.keys("n"); // the question goes, the page stays
                   pause();
                   r.t.keys("PageDown");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Line 30"); }))
                       << r.t.screen();
                   r.t.keys("q");
                 },
                 0},
        ExitCase{"ResizeDuringATextEntry", "",
                 [](ExitRun& r) {
                   r.t.keys("f");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Text to find:"); }));
                   r.t.keys("-l abc");
                   ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("abc"); }));
                   r.t.resize(120, 40);
                   pause();
                   r.t.resize(80, 25);
                   // The entry is still there, with what was typed.
                   ASSERT_TRUE(waitUntil([&] {
                     return r.t.screenHolds("Text to find:") && r.t.screenHolds("abc");
                   })) << r.t.screen();
                   r.t.keys("Escape");
                   pause();
                   r.t.keys("q");
                 },
                 0},
        ExitCase{"SigQuit", "", [](ExitRun& r) { sendSignal(r, SIGQUIT); }, 128 + SIGQUIT},
        ExitCase{"CrashSignal", "", [](ExitRun& r) { sendSignal(r, SIGSEGV); }, 128 + SIGSEGV}),
    [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

// A damaged book ends at once with its message on the user's screen.
TEST(ExitPaths, DamagedBookGivesTheTerminalBackWithItsMessage) {
  ExitRun run("", [](BookBlocks& b) { b.header[offsetof(BookHeader, lineCount) + 1] = 0xFF; });
  ASSERT_TRUE(run.ended()) << run.t.screen();
  EXPECT_EQ(run.status(), 2);
  run.expectGivenBack();
  EXPECT_TRUE(run.t.screenHolds("This book is damaged and cannot be read.")) << run.t.screen();
  EXPECT_TRUE(run.t.screenHolds("For details, run: octavo check ./book")) << run.t.screen();
}

// The terminal itself goes away (its window closed): the book must end, as after a
// hang-up, and not go on running without a terminal.
TEST(ExitPaths, ClosedTerminalEndsTheBook) {
  Terminal t;
  writeBook(t.path("book"));
  // The shell outlives the hang-up to record how the book ended.
  std::ofstream(t.path("run.sh")) << "trap : HUP\n"
                                  << "cd " << shellQuoted(t.dir()) << "\n"
                                  << "./book\n"
                                  << "echo $? > status\n";
  t.start("sh " + t.path("run.sh"));
  ASSERT_TRUE(waitUntil([&] { return t.readerShows(); })) << t.screen();
  const pid_t pid = childNamed(t.panePid(), "book");
  ASSERT_GT(pid, 0);
  t.close();
  EXPECT_TRUE(waitUntil([&] { return fileExists(t.path("status")); }))
      << "the book runs on without its terminal";
  pause();
  EXPECT_EQ(std::atoi(readFile(t.path("status")).c_str()), 128 + SIGHUP);
}

// Ctrl-Z in an interactive shell with job control, then fg: while the book is stopped
// the shell has its terminal as it was; after fg the book is back on its page, and Q
// then ends it as usual.
TEST(ExitPaths, CtrlZThenFgComesBackAndQuitsCleanly) {
  Terminal t;
  writeBook(t.path("book"));
  t.start("env PS1='$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("$"); }));
  t.typeLine("cd " + shellQuoted(t.dir()) + " && stty -g > before && echo ready");
  ASSERT_TRUE(waitUntil([&] { return fileExists(t.path("before")) && t.screenHolds("ready"); }));
  t.typeLine("./book");
  ASSERT_TRUE(waitUntil([&] { return t.readerShows(); })) << t.screen();
  t.keys("PageDown");
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("Line 30"); })) << t.screen();

  t.keys("C-z");
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("Stopped"); })) << t.screen();
  expectTerminalGivenBack(t);
  t.typeLine("stty -g > stopped");
  ASSERT_TRUE(waitUntil([&] { return fileExists(t.path("stopped")); }));
  pause();
  EXPECT_EQ(readFile(t.path("stopped")), readFile(t.path("before")));

  t.typeLine("fg");
  ASSERT_TRUE(waitUntil([&] { return t.readerShows() && t.screenHolds("Line 30"); }))
      << "the book did not come back on its page:\n"
      << t.screen();
  t.keys("q");
  ASSERT_TRUE(waitUntil([&] { return t.format("#{alternate_on}") == "0"; })) << t.screen();
  t.typeLine("echo $? > status; stty -g > after");
  ASSERT_TRUE(waitUntil([&] { return fileExists(t.path("after")); }));
  pause();
  EXPECT_EQ(std::atoi(readFile(t.path("status")).c_str()), 0);
  EXPECT_EQ(readFile(t.path("after")), readFile(t.path("before")));
  expectTerminalGivenBack(t);
}

// ---------------------------------------------------------------- input modes

// The input modes the book switches on while it runs, as it writes them: each must be
// switched off again after the last time it was switched on.
struct InputMode {
  const char* name;
  const char* on;
  const char* off;
  bool withMouseOnly;
};
constexpr InputMode InputModes[] = {
    {"bracketed paste", "\x1b[?2004h", "\x1b[?2004l", false},
    {"alternate scroll", "\x1b[?1007h", "\x1b[?1007l", false},
    {"mouse buttons", "\x1b[?1000h", "\x1b[?1000l", true},
    {"SGR mouse", "\x1b[?1006h", "\x1b[?1006l", true},
};

// The book run from sh as in ExitRun, with everything it writes to the terminal kept
// (tmux's pipe-pane) and, after it, a line the shell reads: what a paste gives the
// shell once the book has gone.
struct ModesRun {
  Terminal t;
  bool mouse;

  ModesRun(const std::string& arguments, bool withMouse) : mouse(withMouse) {
    writeBook(t.path("book"));
    std::ofstream(t.path("run.sh"))
        << "cd " << shellQuoted(t.dir()) << "\n"
        << "ulimit -c 0\n"
        << "trap : INT\n" // Ctrl-C ends the book, not the shell
        << "while [ ! -e go ]; do sleep 0.05; done\n"
        << "OCTAVO_MOUSE=" << (withMouse ? "yes" : "no") << " ./book " << arguments << "\n"
        << "echo $? > status\n"
        << "echo shell-after-the-book\n"
        << "IFS= read -r line; printf '%s' \"$line\" > pasted\n"
        << "exec sleep 600\n";
    t.start("sh " + t.path("run.sh"));
    t.command("pipe-pane -o -t exits " + shellQuoted("cat >> " + shellQuoted(t.path("out"))));
    std::ofstream(t.path("go")) << "\n";
  }
  bool ended() {
    return waitUntil([&] { return fileExists(t.path("status")); });
  }
  std::string output() { return readFile(t.path("out")); }
  pid_t readerPid() { return childNamed(t.panePid(), "book"); }
};

struct ModesCase {
  const char* name;
  const char* arguments;
  std::function<void(ModesRun&)> leave; // after the book shows its page
  int status;
};

class InputModesOff : public ::testing::TestWithParam<std::tuple<ModesCase, bool>> {};

TEST_P(InputModesOff, OnEveryWayOut) {
  const auto& [c, mouse] = GetParam();
  ModesRun run(c.arguments, mouse);
  const bool starts = std::string(c.arguments).empty();
  if (starts) {
    ASSERT_TRUE(waitUntil([&] { return run.t.readerShows(); })) << run.t.screen();
    c.leave(run);
  }
  ASSERT_TRUE(run.ended()) << run.t.screen();
  EXPECT_EQ(std::atoi(readFile(run.t.path("status")).c_str()), c.status);
  ASSERT_TRUE(waitUntil([&] { return run.t.screenHolds("shell-after-the-book"); }));
  const std::string out = run.output();
  for (const InputMode& m : InputModes) {
    const std::size_t on = out.rfind(m.on);
    if (m.withMouseOnly && !mouse) {
      EXPECT_EQ(on, std::string::npos) << m.name << " is left alone without OCTAVO_MOUSE";
      continue;
    }
    if (starts) {
      EXPECT_NE(on, std::string::npos) << m.name << " on while the book runs";
    }
    if (on != std::string::npos) {
      EXPECT_NE(out.find(m.off, on), std::string::npos) << m.name << " left on";
    }
  }
  EXPECT_EQ(run.t.format("#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_any_flag}"), "000");
  // A paste into the shell afterwards arrives as the text alone, without the marks of
  // bracketed paste.
  run.t.command("set-buffer -b probe pasted-text");
  run.t.command("paste-buffer -p -b probe -t exits");
  run.t.keys("Enter");
  ASSERT_TRUE(waitUntil([&] { return fileExists(run.t.path("pasted")); }));
  pause();
  EXPECT_EQ(readFile(run.t.path("pasted")), "pasted-text");
}

void signalBook(ModesRun& run, int signal) {
  const pid_t pid = run.readerPid();
  ASSERT_GT(pid, 0);
  ::kill(pid, signal);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputModesOff,
    ::testing::Combine(
        ::testing::Values(
            ModesCase{"Q", "", [](ModesRun& r) { r.t.keys("q"); }, 0},
            ModesCase{"Quit", "",
                      [](ModesRun& r) {
                        r.t.keys("Escape");
                        ASSERT_TRUE(waitUntil([&] { return r.t.screenHolds("Quit?"); }));
                        r.t.keys("y");
                      },
                      0},
            ModesCase{"CtrlC", "", [](ModesRun& r) { r.t.keys("C-c"); }, 255},
            ModesCase{"SigTerm", "", [](ModesRun& r) { signalBook(r, SIGTERM); }, 128 + SIGTERM},
            ModesCase{"SigHup", "", [](ModesRun& r) { signalBook(r, SIGHUP); }, 128 + SIGHUP},
            ModesCase{"InvalidArgument", "99", [](ModesRun&) {}, 0}),
        ::testing::Bool()),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).name) +
             (std::get<1>(p.param) ? "WithMouse" : "WithoutMouse");
    });

// With OCTAVO_MOUSE=yes the terminal's reports move the page: a wheel notch three lines,
// a click on "Dn" of the key help a page. The hidden cursor stands at the start of the
// page's top line after each move, and on the match after a search; in the contents
// menu the cursor shows where typed letters are echoed, as it always has.
TEST(MouseAndCursor, WheelClicksAndWhereTheCursorStands) {
  Terminal t;
  BookSpec spec;
  spec.title = BookTitle;
  for (int i = 1; i <= 60; ++i) spec.lines.push_back("Line " + std::to_string(i));
  spec.sections = {{"First part", 1}, {"Second part", 31}};
  BookBlocks blocks;
  std::string error;
  ASSERT_TRUE(buildBlocks(spec, blocks, error)) << error;
  const std::string reader = readFile(OCTAVO_READER_PATH);
  std::vector<std::uint8_t> program(reader.begin(), reader.end());
  ASSERT_TRUE(writeBlocksIntoProgram(program, blocks, error)) << error;
  std::ofstream(t.path("book"), std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()),
             static_cast<std::streamsize>(program.size()));
  ::chmod(t.path("book").c_str(), 0755);
  t.start("env OCTAVO_MOUSE=yes " + t.path("book"));
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("Use arrow keys or type letters:"); }))
      << t.screen();
  EXPECT_EQ(t.format("#{mouse_sgr_flag}#{mouse_standard_flag}"), "11");
  // The menu: the cursor shows after the prompt (column 50 of row 24).
  EXPECT_EQ(t.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 49,23");
  // A click on the second entry goes there.
  const std::string screen = t.screen();
  std::istringstream rows(screen);
  std::string row;
  int y = 0, x = -1;
  for (; std::getline(rows, row); ++y) {
    const std::size_t at = row.find("Second part");
    if (at != std::string::npos) {
      x = static_cast<int>(at); // in bytes: the frame's glyphs come before it in UTF-8
      break;
    }
  }
  ASSERT_GE(x, 0) << screen;
  // The row's text before the entry is the frame's one glyph (3 bytes) and blanks.
  const int column = x - 2 + 1;
  t.keys("-l " +
         shellQuoted("\x1b[<0;" + std::to_string(column) + ";" + std::to_string(y + 1) + "M"));
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("Line 31") && !t.screenHolds("Use arrow"); }))
      << t.screen();
  EXPECT_EQ(t.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "0 0,1") << "the top line";
  // The wheel down one notch: three lines on.
  t.keys("-l " + shellQuoted("\x1b[<65;40;12M"));
  ASSERT_TRUE(waitUntil([&] { return t.screen().find("\nLine 34") != std::string::npos; }))
      << t.screen();
  t.keys("-l " + shellQuoted("\x1b[<64;40;12M\x1b[<64;40;12M"));
  ASSERT_TRUE(waitUntil([&] { return t.screen().find("\nLine 28") != std::string::npos; }))
      << t.screen();
  EXPECT_EQ(t.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "0 0,1");
  // A search: the hidden cursor stands on the match.
  t.keys("f");
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("Text to find:"); }));
  t.keys("-l 'Line 45'");
  t.keys("Enter");
  ASSERT_TRUE(waitUntil([&] { return t.screenHolds("<G>lobal"); }));
  t.keys("g");
  ASSERT_TRUE(waitUntil([&] { return t.screen().find("\nLine 35") != std::string::npos; }))
      << t.screen();
  pause();
  EXPECT_EQ(t.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "0 0,11") << t.screen();
  t.keys("q");
  ASSERT_TRUE(waitUntil([&] { return t.format("#{pane_dead}") == "1" || !t.readerShows(); }));
}

} // namespace
