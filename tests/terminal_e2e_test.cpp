// The real book executable in a pseudo-terminal, read back by a terminal emulator
// (libvterm): the first screen, real key sequences, the exit codes of Q and Ctrl-C,
// signals, resizing, and the terminal's modes and screen as they were afterwards.
#include <gtest/gtest.h>

#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "authoring/book_blocks.h"
#include "tests/support/tool_run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string madeBook;
void removeBook() {
  if (!madeBook.empty()) std::remove(madeBook.c_str());
}

// A book executable of 200 numbered lines, made once from the generic reader.
const std::string& bookPath() {
  static const std::string path = [] {
    std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
    std::vector<std::uint8_t> program((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    BookSpec spec;
    spec.title = "Terminal test";
    for (int i = 1; i <= 200; ++i)
      spec.lines.push_back("Line " + std::to_string(i) + " of the book");
    BookBlocks blocks;
    std::string error;
    if (!buildBlocks(spec, blocks, error) || !writeBlocksIntoProgram(program, blocks, error)) {
      ADD_FAILURE() << error;
      return std::string();
    }
    const std::string p = ::testing::TempDir() + "octavo_terminal_book_" + std::to_string(getpid());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(program.data()),
              static_cast<std::streamsize>(program.size()));
    out.close();
    chmod(p.c_str(), 0755);
    madeBook = p;
    std::atexit(removeBook);
    return p;
  }();
  return path;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The book running in a pseudo-terminal of 80 x 25, its output read into libvterm.
class PtyRun {
public:
  // fileSizeLimit: the largest file in bytes the book may write (0: no limit).
  // env: NAME=VALUE settings for the book, after the test's own (NAME= unsets).
  explicit PtyRun(std::vector<std::string> args = {}, int rows = 25, int columns = 80,
                  rlim_t fileSizeLimit = 0, std::vector<std::string> env = {}) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    tcgetattr(slave_, &modesBefore_);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, &PtyRun::onProp, &PtyRun::onBell, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_input_write(vt_, "Before the book", 15); // what the user's screen showed

    const std::string path = bookPath();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("OCTAVO_SCRIPT");
      unsetenv("OCTAVO_ROWS");
      unsetenv("OCTAVO_DISPLAY");
      unsetenv("ESCDELAY");
      for (const std::string& e : env) {
        const std::size_t eq = e.find('=');
        if (eq + 1 == e.size())
          unsetenv(e.substr(0, eq).c_str());
        else
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      const rlimit noCore{0, 0}; // the crash signals of the tests leave no core file
      setrlimit(RLIMIT_CORE, &noCore);
      if (fileSizeLimit > 0) {
        const rlimit fileSize{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
      }
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    vterm_free(vt_);
    close(master_);
    close(slave_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  static int onProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_ALTSCREEN) static_cast<PtyRun*>(user)->altScreen = value->boolean;
    return 1;
  }

  static int onBell(void* user) {
    ++static_cast<PtyRun*>(user)->bells;
    return 1;
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Typed into a text entry on the bottom row as a person types: a key, then its echo.
  void type(const std::string& text) {
    for (std::size_t n = 1; n <= text.size(); ++n) {
      send(text.substr(n - 1, 1));
      ASSERT_TRUE(waitForText(rows() - 1, text.substr(0, n))) << rowText(rows() - 1);
    }
  }
  // Pasted, as a terminal in bracketed-paste mode sends it.
  void paste(const std::string& text) { send("\x1b[200~" + text + "\x1b[201~"); }

  // Reads what the program writes for this long.
  void pump(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) readSome(10);
  }

  // Reads until the row shows the text (true) or the time runs out (false).
  bool waitForText(int row, const std::string& text, int ms = 3000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      if (rowText(row).find(text) != std::string::npos) return true;
      readSome(10);
    }
    return rowText(row).find(text) != std::string::npos;
  }

  // Waits for the program to end; its exit code, 128 + the signal, or -1 if it runs on.
  int waitExit(int ms = 3000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      readSome(10);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        pump(50);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

  std::string rowText(int row) const {
    std::string s;
    for (int c = 0; c < cols(); ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
      const std::uint32_t g = cell.chars[0] ? cell.chars[0] : ' ';
      s += g < 128 ? static_cast<char>(g) : '?';
    }
    return s;
  }
  int cols() const {
    int r = 0, c = 0;
    vterm_get_size(vt_, &r, &c);
    return c;
  }
  int rows() const {
    int r = 0, c = 0;
    vterm_get_size(vt_, &r, &c);
    return r;
  }

  void resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    vterm_set_size(vt_, rows, columns);
    ioctl(master_, TIOCSWINSZ, &ws); // the kernel sends SIGWINCH
  }

  // What another program (the shell) writes on the terminal meanwhile.
  void othersWrite(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The modes another program puts the terminal in meanwhile: the user's.
  void othersSetUserModes() { tcsetattr(slave_, TCSANOW, &modesBefore_); }

  bool modesRestored() const {
    termios after{};
    tcgetattr(slave_, &after);
    return sameModes(modesBefore_, after);
  }
  bool modesRaw() const {
    termios now{};
    tcgetattr(slave_, &now);
    return !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO);
  }
  pid_t pid() const { return pid_; }

  bool altScreen = false;
  int bells = 0;

private:
  void readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[8192];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios modesBefore_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

TEST(TerminalEndToEnd, FirstScreenPgDnDownAndQ) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book")) << run.rowText(1);
  EXPECT_TRUE(run.altScreen);
  EXPECT_TRUE(run.waitForText(23, "Line 23 of the book"));
  EXPECT_TRUE(run.modesRaw());
  // PgDn as xterm sends it: the page moves on by 22 lines.
  run.send("\x1b[6~");
  EXPECT_TRUE(run.waitForText(1, "Line 23 of the book")) << run.rowText(1);
  // Down in application cursor mode, then in normal mode.
  run.send("\x1bOB");
  EXPECT_TRUE(run.waitForText(1, "Line 24 of the book")) << run.rowText(1);
  run.send("\x1b[B");
  EXPECT_TRUE(run.waitForText(1, "Line 25 of the book")) << run.rowText(1);
  EXPECT_TRUE(run.waitForText(23, "Line 47 of the book")) << run.rowText(23);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_FALSE(run.altScreen) << "the user's screen is back";
  EXPECT_NE(run.rowText(0).find("Before the book"), std::string::npos) << run.rowText(0);
  EXPECT_TRUE(run.modesRestored());
}

// The key-help line's arrows (PC codes 18h and 19h): the PC's glyphs as UTF-8 when the
// locale writes UTF-8 (read back here as ?), their ASCII stand-ins ^ and v otherwise.
// The locale is read as the book program finds it: through its own C library, or by
// its name where that library cannot load it.
TEST(TerminalEndToEnd, TheLocaleChoosesGlyphsOrStandIns) {
  struct Case {
    std::vector<std::string> env;
    const char* arrows;
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, "?/?"},
      {{"LC_ALL=C"}, "^/v"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, "?/?"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG="}, "^/v"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8"}, "?/?"}, // a locale that is not there
  };
  for (const Case& c : cases) {
    PtyRun run({}, 25, 80, 0, c.env);
    EXPECT_TRUE(run.waitForText(24, std::string(c.arrows) + ", PgUp/Dn"))
        << c.env.back() << ": " << run.rowText(24);
    run.send("q");
    EXPECT_EQ(run.waitExit(), 0);
  }
}

TEST(TerminalEndToEnd, ModifiedAndFunctionKeysReachTheReader) {
  // Each key as xterm sends it, and the page it leads to (the reader's own key table:
  // Ctrl-PgDn and Shift-F3 go to the end, Ctrl-PgUp and Ctrl-F10 to the start, Alt-F10
  // pages down, Alt-F1 goes a line up).
  struct Step {
    const char* bytes;
    int row;
    const char* shows;
  };
  const Step steps[] = {
      {"\x1b[6;5~", 23, "Line 200 of the book"}, {"\x1b[5;5~", 1, "Line 1 of the book"},
      {"\x1b[21;3~", 1, "Line 23 of the book"},  {"\x1b[1;3P", 1, "Line 22 of the book"},
      {"\x1b[1;2R", 23, "Line 200 of the book"}, {"\x1b[21;5~", 1, "Line 1 of the book"},
  };
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  for (const Step& s : steps) {
    run.send(s.bytes);
    EXPECT_TRUE(run.waitForText(s.row, s.shows))
        << testing::PrintToString(s.bytes) << ": " << run.rowText(s.row);
  }
  // Right and Left (normal and application mode) scroll the page sideways: the rows
  // change, and as many Lefts bring them back.
  auto rowStarts = [&run](const std::string& text, bool expected) {
    for (int i = 0; i < 300; ++i) {
      if ((run.rowText(1).rfind(text, 0) == 0) == expected) return true;
      run.pump(10);
    }
    return false;
  };
  run.send("\x1b[C\x1bOC");
  EXPECT_TRUE(rowStarts("Line 1 of the book", false)) << run.rowText(1);
  EXPECT_NE(run.rowText(1).find("e 1 of the book"), std::string::npos) << run.rowText(1);
  run.send("\x1b[D\x1bOD");
  EXPECT_TRUE(rowStarts("Line 1 of the book", true)) << run.rowText(1);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
}

// Keys that arrive together wait in the keyboard buffer, which holds 15 as the PC's
// did: the rest are dropped, with a bell, not acted on later.
TEST(TerminalEndToEnd, KeysReadAtOnceBeyondTheBuffersFifteenAreDroppedWithABell) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  std::string downs;
  for (int i = 0; i < 30; ++i) downs += "\x1b[B";
  run.send(downs + "\x1b[6~"); // one read: 30 lines down, then a page
  EXPECT_TRUE(run.waitForText(1, "Line 16 of the book")) << run.rowText(1);
  run.pump(200);
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(run.rowText(row).find("Line " + std::to_string(15 + row) + " of the book"), 0u)
        << "row " << row << ": " << run.rowText(row);
  EXPECT_GE(run.bells, 1);
  // Keys that come one at a time are all taken.
  for (int i = 0; i < 20; ++i) {
    run.send("\x1b[B");
    ASSERT_TRUE(run.waitForText(1, "Line " + std::to_string(17 + i) + " of the book"))
        << run.rowText(1);
  }
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
}

// A paste is text, not commands: in the command loop it is dropped whole (its q does
// not quit, its PgDn does not move); at a prompt it is typed into the field, as far as
// the field goes, however many keys the buffer holds.
TEST(TerminalEndToEnd, APasteIsDroppedByTheCommandLoopAndTypedWholeIntoAPrompt) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.paste("q\x1b[6~ and more text than the keyboard buffer holds");
  run.pump(300);
  EXPECT_EQ(run.waitExit(50), -1) << "still running";
  EXPECT_EQ(run.rowText(1).find("Line 1 of the book"), 0u) << run.rowText(1);
  run.send("f");
  ASSERT_TRUE(run.waitForText(24, "Text to find:")) << run.rowText(24);
  const std::string longText = "Line 199 of the book, and on past the field's 37 places";
  run.paste(longText);
  EXPECT_TRUE(run.waitForText(24, " Text to find: " + longText.substr(0, 37))) << run.rowText(24);
  run.pump(100);
  EXPECT_EQ(run.rowText(24).find(longText.substr(0, 39)), std::string::npos) << run.rowText(24);
  run.send("\x1b");
  ASSERT_TRUE(run.waitForText(24, "PgUp")) << run.rowText(24);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
}

TEST(TerminalEndToEnd, CtrlCEndsWith255AndCaretCOnTheUsersScreen) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.send("\x03");
  EXPECT_EQ(run.waitExit(), 255);
  EXPECT_FALSE(run.altScreen);
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += run.rowText(r) + "\n";
  EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
  EXPECT_TRUE(run.modesRestored());
}

TEST(TerminalEndToEnd, EscAloneAsksToQuitNKeepsReadingYEnds) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.send("\x1b"); // alone: after the time-out it is the Esc key
  EXPECT_TRUE(run.waitForText(24, "Quit?")) << run.rowText(24);
  run.send("n");
  EXPECT_TRUE(run.waitForText(24, "PgUp")) << "the status line is back: " << run.rowText(24);
  EXPECT_EQ(run.waitExit(100), -1) << "still running";
  run.send("\x1b");
  EXPECT_TRUE(run.waitForText(24, "Quit?")) << run.rowText(24);
  run.send("y");
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_FALSE(run.altScreen);
  EXPECT_TRUE(run.modesRestored());
}

TEST(TerminalEndToEnd, InvalidColourMessageIsLeftOnTheUsersScreen) {
  PtyRun run({"19"});
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_FALSE(run.altScreen);
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += run.rowText(r) + "\n";
  EXPECT_NE(screen.find("Valid colours 0..18"), std::string::npos) << screen;
  EXPECT_TRUE(run.modesRestored());
}

TEST(TerminalEndToEnd, TerminatingSignalsRestoreTheTerminalFirst) {
  // SIGINT is Ctrl-Break; the others end the program by the signal, a crash included:
  // every signal whose default action ends a program.
  const int signals[] = {SIGTERM, SIGHUP,    SIGQUIT,  SIGSEGV,      SIGINT,  SIGUSR1,
                         SIGUSR2, SIGALRM,   SIGXCPU,  SIGVTALRM,    SIGPROF, SIGIO,
                         SIGPWR,  SIGSTKFLT, SIGSYS,   SIGTRAP,      SIGBUS,  SIGFPE,
                         SIGILL,  SIGABRT,   SIGRTMIN, SIGRTMIN + 7, SIGRTMAX};
  for (int sig : signals) {
    PtyRun run;
    ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
    kill(run.pid(), sig);
    const int code = run.waitExit();
    EXPECT_EQ(code, sig == SIGINT ? 255 : 128 + sig) << "signal " << sig;
    EXPECT_FALSE(run.altScreen) << "signal " << sig;
    EXPECT_TRUE(run.modesRestored()) << "signal " << sig;
  }
}

TEST(TerminalEndToEnd, BrokenPipeAndFileSizeSignalsDoNotEndTheBook) {
  // They only ever stop a write, which then fails and is reported.
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  kill(run.pid(), SIGPIPE);
  kill(run.pid(), SIGXFSZ);
  EXPECT_EQ(run.waitExit(200), -1) << "still running";
  run.send("\x1b[6~");
  EXPECT_TRUE(run.waitForText(1, "Line 23 of the book")) << run.rowText(1);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_TRUE(run.modesRestored());
}

TEST(TerminalEndToEnd, ExportPastTheFileSizeLimitIsAWriteError) {
  const std::string file = ::testing::TempDir() + "octavo_limit_" + std::to_string(getpid());
  std::remove(file.c_str());
  PtyRun run({}, 25, 80, 2000); // bytes; the whole book is about 4,000
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.send("t");
  ASSERT_TRUE(run.waitForText(24, "<W>hole")) << run.rowText(24);
  run.send("w");
  ASSERT_TRUE(run.waitForText(24, "Filename to send to:")) << run.rowText(24);
  run.type(file);
  run.send("\r");
  EXPECT_TRUE(run.waitForText(24, "File write error")) << run.rowText(24);
  EXPECT_EQ(run.waitExit(100), -1) << "still running";
  run.send("\x1b");
  EXPECT_TRUE(run.waitForText(24, "PgUp")) << run.rowText(24);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_FALSE(run.altScreen);
  EXPECT_TRUE(run.modesRestored());
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2000) << "the lines written before the limit stay";
  std::remove(file.c_str());
}

TEST(TerminalEndToEnd, StoppedAndContinuedItTakesTheTerminalOverAgain) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  kill(run.pid(), SIGSTOP);
  run.pump(50);
  run.othersSetUserModes();
  run.othersWrite("\x1b[H\x1b[2Jshell output");
  kill(run.pid(), SIGCONT);
  EXPECT_TRUE(run.waitForText(1, "Line 1 of the book")) << run.rowText(1);
  EXPECT_TRUE(run.waitForText(0, "Terminal test")) << run.rowText(0);
  EXPECT_TRUE(run.modesRaw());
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
  EXPECT_TRUE(run.modesRestored());
}

TEST(TerminalEndToEnd, TooSmallWindowShowsTheNoticeDropsKeysAndComesBackAsItWas) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.send("\x1b[B"); // Down: the page starts at line 2
  ASSERT_TRUE(run.waitForText(1, "Line 2 of the book"));
  run.resize(20, 60);
  EXPECT_TRUE(run.waitForText(9, "Window too small: needs 80 x 25, has 60 x 20")) << run.rowText(9);
  EXPECT_EQ(run.rowText(1).find("Line"), std::string::npos) << "only the notice shows";
  // Keys typed while only the notice shows are not acted on, not even later.
  run.send("\x1b[6~");
  run.send("q");
  run.pump(200);
  run.resize(3, 20);
  EXPECT_TRUE(run.waitForText(1, "needs 80 x 25, has")) << run.rowText(1);
  EXPECT_TRUE(run.waitForText(2, "20 x 3")) << run.rowText(2);
  run.resize(25, 80);
  EXPECT_TRUE(run.waitForText(1, "Line 2 of the book")) << run.rowText(1);
  EXPECT_TRUE(run.waitForText(23, "Line 24 of the book")) << run.rowText(23);
  EXPECT_TRUE(run.waitForText(0, "Terminal test")) << run.rowText(0);
  EXPECT_EQ(run.waitExit(100), -1) << "the q typed blind was dropped";
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
}

TEST(TerminalEndToEnd, StandardInputThatIsNotATerminalIsRefused) {
  const std::string command = "env -u OCTAVO_SCRIPT " + bookPath() + " </dev/null 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) output += buf;
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(output.find("not a terminal"), std::string::npos) << output;
}

// A shell in tmux (tmux-256color), with job control: Ctrl-Z gives the shell its
// screen back, fg brings the book back drawn in full.
std::string tmux(const std::string& socket, const std::string& args) {
  const std::string command = "tmux -S " + socket + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

bool waitForPane(const std::string& server, const std::string& text, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (tmux(server, "capture-pane -p").find(text) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

TEST(TerminalEndToEnd, CtrlZInTmuxSuspendsAndFgRedraws) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const std::string server = ::testing::TempDir() + "octavo-e2e-tmux-" + std::to_string(getpid());
  struct KillServer {
    std::string socket;
    ~KillServer() {
      tmux(socket, "kill-server");
      std::remove(socket.c_str());
    }
  } killServer{server};
  tmux(server, "-f /dev/null new-session -d -x 80 -y 25 "
               "'env -i PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8 PS1=ready\\$ "
               "bash --norc --noprofile -i'");
  ASSERT_TRUE(waitForPane(server, "ready")) << tmux(server, "capture-pane -p");
  tmux(server, "send-keys 'stty -g > " + bookPath() + ".before' Enter");
  tmux(server, "send-keys '" + bookPath() + "' Enter");
  ASSERT_TRUE(waitForPane(server, "Line 23 of the book")) << tmux(server, "capture-pane -p");
  EXPECT_EQ(tmux(server, "display -p '#{alternate_on}'"), "1\n");
  tmux(server, "send-keys C-z");
  EXPECT_TRUE(waitForPane(server, "Stopped")) << tmux(server, "capture-pane -p");
  EXPECT_EQ(tmux(server, "display -p '#{alternate_on}'"), "0\n") << "the shell's screen is back";
  tmux(server, "send-keys fg Enter");
  EXPECT_TRUE(waitForPane(server, "Line 23 of the book")) << tmux(server, "capture-pane -p");
  EXPECT_EQ(tmux(server, "display -p '#{alternate_on}'"), "1\n");
  tmux(server, "send-keys PgDn");
  EXPECT_TRUE(waitForPane(server, "Line 44 of the book")) << tmux(server, "capture-pane -p");
  tmux(server, "send-keys q");
  // The shell's prompt back as the last line: the book has ended.
  bool prompt = false;
  for (int waited = 0; waited < 5000 && !prompt; waited += 20) {
    std::string pane = tmux(server, "capture-pane -p");
    while (!pane.empty() && (pane.back() == '\n' || pane.back() == ' ')) pane.pop_back();
    prompt = pane.size() >= 6 && pane.compare(pane.size() - 6, 6, "ready$") == 0;
    if (!prompt) usleep(20000);
  }
  ASSERT_TRUE(prompt) << tmux(server, "capture-pane -p");
  tmux(server, "send-keys 'echo EXIT=$?; stty -g > " + bookPath() + ".after' Enter");
  EXPECT_TRUE(waitForPane(server, "EXIT=0")) << tmux(server, "capture-pane -p");
  for (int waited = 0; waited < 2000; waited += 20) { // the shell writes the file next
    std::ifstream written(bookPath() + ".after");
    std::string line;
    if (std::getline(written, line) && !line.empty()) break;
    usleep(20000);
  }
  std::ifstream before(bookPath() + ".before"), after(bookPath() + ".after");
  std::string b, a;
  std::getline(before, b);
  std::getline(after, a);
  EXPECT_FALSE(b.empty());
  EXPECT_EQ(a, b) << "the terminal's modes after the book are those before it";
  std::remove((bookPath() + ".before").c_str());
  std::remove((bookPath() + ".after").c_str());
}

} // namespace

TEST(TerminalEndToEnd, FindThenExportTheScreenToAFile) {
  PtyRun run;
  ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
  run.send("f");
  ASSERT_TRUE(run.waitForText(24, "Text to find:")) << run.rowText(24);
  run.send("LINE 150 \r");
  ASSERT_TRUE(run.waitForText(24, "<G>lobal or <L>ocal search? G")) << run.rowText(24);
  run.send("g");
  // Ten lines above the match: top line 140, the match on screen row 12.
  EXPECT_TRUE(run.waitForText(1, "Line 140 of the book")) << run.rowText(1);
  EXPECT_TRUE(run.waitForText(11, "Line 150 of the book")) << run.rowText(11);

  const std::string name = ::testing::TempDir() + "octavo_e2e_" + std::to_string(getpid());
  std::remove(name.c_str());
  run.send("t");
  ASSERT_TRUE(run.waitForText(24, "s<C>reen only")) << run.rowText(24);
  run.send("c");
  ASSERT_TRUE(run.waitForText(24, "Filename to send to:")) << run.rowText(24);
  run.paste(name); // a file name pasted whole, longer than the keyboard buffer
  run.send("\r");
  std::string expected = "\r\n\r\n";
  for (int n = 140; n <= 162; ++n) expected += "Line " + std::to_string(n) + " of the book\r\n";
  std::string written;
  for (int i = 0; i < 300 && written != expected; ++i) {
    run.pump(10);
    std::ifstream in(name, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(written, expected);
  run.pump(50);
  run.send("q");
  EXPECT_EQ(run.waitExit(), 0);
  std::remove(name.c_str());
}

// The book's record in a state folder of the test's own (the one file there).
std::filesystem::path recordIn(const ScratchFolder& state) {
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(state.path / "octavo", e))
    return entry.path();
  return {};
}

std::string recordHead(const std::filesystem::path& record) {
  return "octavo-state 1\nbook " + record.stem().string() + "\n";
}

TEST(TerminalEndToEnd, SigtermAndSighupKeepThePlaceLeftAndBackspaceFindsIt) {
  for (int sig : {SIGTERM, SIGHUP}) {
    ScratchFolder state;
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + state.path.string()};
    {
      PtyRun run({}, 25, 80, 0, env);
      ASSERT_TRUE(run.waitForText(1, "Line 1 of the book"));
      run.send("\x1b[6~\x1b[C"); // PgDn, Right
      ASSERT_TRUE(run.waitForText(1, " ne 23 of the book")) << run.rowText(1);
      kill(run.pid(), sig);
      EXPECT_EQ(run.waitExit(), 128 + sig);
    }
    const auto record = recordIn(state);
    EXPECT_EQ(readTextFile(record), recordHead(record) + "left 23 1\n") << "signal " << sig;
    PtyRun again({}, 25, 80, 0, env);
    ASSERT_TRUE(again.waitForText(1, "Line 1 of the book"));
    again.send("\x7f"); // Backspace
    EXPECT_TRUE(again.waitForText(1, " ne 23 of the book")) << again.rowText(1);
    again.send("q");
    EXPECT_EQ(again.waitExit(), 0);
  }
}

TEST(TerminalEndToEnd, TwoCopiesOpenAtOnceKeepEachOthersBookmarks) {
  ScratchFolder state;
  const std::vector<std::string> env = {"XDG_STATE_HOME=" + state.path.string()};
  PtyRun first({}, 25, 80, 0, env), second({}, 25, 80, 0, env);
  ASSERT_TRUE(first.waitForText(1, "Line 1 of the book"));
  ASSERT_TRUE(second.waitForText(1, "Line 1 of the book"));
  // The first marks line 1; the second, opened before that, marks line 23.
  first.send("b");
  ASSERT_TRUE(first.waitForText(10, "Bookmarks")) << first.rowText(10);
  first.send("a");
  ASSERT_TRUE(first.waitForText(11, "    1  Line 1 of the book")) << first.rowText(11);
  second.send("\x1b[6~");
  ASSERT_TRUE(second.waitForText(1, "Line 23 of the book"));
  second.send("b");
  ASSERT_TRUE(second.waitForText(10, "Bookmarks")) << second.rowText(10);
  second.send("a");
  ASSERT_TRUE(second.waitForText(11, "   23  Line 23 of the book")) << second.rowText(11);
  // The first closes, then the second: neither loses the other's bookmark.
  first.send("\x1b"); // Esc closes the box, q leaves
  first.pump(100);
  first.send("q");
  EXPECT_EQ(first.waitExit(), 0);
  second.send("\x1b");
  second.pump(100);
  second.send("q");
  EXPECT_EQ(second.waitExit(), 0);
  const auto record = recordIn(state);
  EXPECT_EQ(readTextFile(record), recordHead(record) + "left 23 0\nmark 1 Line 1 of the book\n"
                                                       "mark 23 Line 23 of the book\n");
  // A bookmark removed in one copy stays removed when another, open meanwhile, closes.
  PtyRun third({}, 25, 80, 0, env), fourth({}, 25, 80, 0, env);
  ASSERT_TRUE(third.waitForText(1, "Line 1 of the book"));
  ASSERT_TRUE(fourth.waitForText(1, "Line 1 of the book"));
  third.send("b");
  ASSERT_TRUE(third.waitForText(9, "Bookmarks")) << third.rowText(9);
  third.send("\x1b[3~"); // Del: line 1
  ASSERT_TRUE(third.waitForText(11, "   23  Line 23 of the book")) << third.rowText(11);
  third.send("\x1b");
  third.pump(100);
  third.send("q");
  EXPECT_EQ(third.waitExit(), 0);
  fourth.send("\x1b[B"); // Down, so that this copy has a place of its own to keep
  ASSERT_TRUE(fourth.waitForText(1, "Line 2 of the book"));
  fourth.send("q");
  EXPECT_EQ(fourth.waitExit(), 0);
  EXPECT_EQ(readTextFile(record), recordHead(record) + "left 2 0\nmark 23 Line 23 of the book\n");
}
