// The terminal host: raw mode and the alternate screen while the program runs, the
// screen drawn when the program waits, keys read and decoded, and the terminal put
// back as it was on every way out (normal end, Ctrl-C, signals, a crash), with what
// the console wrote last (a message, "^C") shown on the user's screen afterwards.
#include "host/terminal_host.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/click_keys.h"
#include "host/cp437.h"
#include "host/key_decoder.h"
#include "host/locale_charset.h"
#include "host/screen_renderer.h"
#include "host/terminfo.h"
#include "platform/bios.h"
#include "platform/dos_files.h"
#include "platform/focus_point.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FrameInterval = std::chrono::milliseconds(16); // at most about 60 a second

int inFd = STDIN_FILENO;
int outFd = STDOUT_FILENO;
termios userModes{};
// Raw mode and the alternate screen are in force (read by the signal handlers too).
volatile std::sig_atomic_t active = 0;
volatile std::sig_atomic_t terminalGone = 0; // writes fail: nobody is there to see them

TerminalCaps caps;
std::unique_ptr<ScreenRenderer> renderer;
int rendererRows = 0;
KeyDecoder decoder;
int escDelayMs = 25;
Clock::time_point lastInput;
Clock::time_point lastFrame;
bool framePending = false;

std::string enterSequence;
// What leaves the terminal: kept in a plain array so that a signal handler can send it.
// The cursor's shape is put back only if the program changed it.
struct Sequence {
  char bytes[128];
  std::size_t length;
};
Sequence leaveStart{}, leaveShape{}, leaveEnd{};
volatile std::sig_atomic_t shapeChanged = 0;

void keep(Sequence& s, const std::string& text) {
  s.length = std::min(text.size(), sizeof s.bytes);
  std::memcpy(s.bytes, text.data(), s.length);
}

std::string consoleTail; // what the console wrote since the program last waited

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t interruptSignals = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t terminateSignal = 0; // SIGTERM or SIGHUP taken at the next wait

void writeAll(const char* data, std::size_t size) {
  while (size > 0 && !terminalGone) {
    const ssize_t n = ::write(outFd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      terminalGone = 1;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void writeAll(const std::string& s) {
  writeAll(s.data(), s.size());
}

// --- Terminal capabilities -------------------------------------------------------

// xterm's private modes, which terminals that lack one ignore: 2004 bracketed paste,
// 1007 alternate scroll, 1000 button reports, 1006 their SGR encoding.
constexpr const char* PasteAndWheelOn = "\x1b[?2004h\x1b[?1007h";
constexpr const char* PasteAndWheelOff = "\x1b[?1007l\x1b[?2004l";
constexpr const char* MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MouseOff = "\x1b[?1006l\x1b[?1000l";

bool readCapabilities(std::string& error) {
  const char* term = std::getenv("TERM");
  const bool known = terminfoLoad(term, outFd);
  std::string smcup = "\x1b[?1049h", rmcup = "\x1b[?1049l", smam, rmam, resetShape;
  caps = TerminalCaps{};
  caps.utf8 = localeIsUtf8();
  caps.mono = machineConfig().adapter == Adapter::Mono;
  if (known) {
    if (terminfoString("cup").empty()) {
      error = std::string("the terminal (TERM=") + term + ") cannot place its cursor";
      return false;
    }
    smcup = terminfoString("smcup");
    rmcup = terminfoString("rmcup");
    smam = terminfoString("smam");
    rmam = terminfoString("rmam");
    const int colours = terminfoNumber("colors");
    caps.colours = colours > 0 ? colours : 8;
    caps.backColourErase = terminfoFlag("bce");
    caps.eraseChars = !terminfoString("ech").empty();
    caps.scrollRegion = !terminfoString("csr").empty() && !terminfoString("il1").empty() &&
                        !terminfoString("dl1").empty();
    caps.charInsertDelete = !terminfoString("ich").empty() && !terminfoString("dch").empty();
    caps.lastCellWraps = rmam.empty() && terminfoFlag("am") && !terminfoFlag("xenl");
    if (std::string s = terminfoString("cnorm"); !s.empty()) caps.cursorShow = s;
    if (std::string s = terminfoString("civis"); !s.empty()) caps.cursorHide = s;
    if (std::string ss = terminfoString("Ss"); !ss.empty()) {
      // The PC's cursor blinks: blinking underline (3) or blinking block (1).
      caps.cursorUnderline = terminfoWithParameter(ss, 3);
      caps.cursorBlock = terminfoWithParameter(ss, 1);
      resetShape = terminfoString("Se");
    } else if (std::strncmp(term, "linux", 5) == 0) {
      caps.cursorUnderline = "\x1b[?2c";
      caps.cursorBlock = "\x1b[?6c";
      resetShape = "\x1b[?0c";
    }
  } else {
    // No terminfo entry: what every ANSI terminal understands, eight colours.
    smam = "\x1b[?7h";
    rmam = "\x1b[?7l";
    caps.colours = 8;
    caps.eraseChars = false;
    caps.backColourErase = false;
    caps.charInsertDelete = false;
  }
  if (const char* ct = std::getenv("COLORTERM"); ct && *ct && caps.colours < 16) caps.colours = 16;

  // Bracketed paste, so that a paste is told from typing; the wheel as Up and Down
  // (xterm's alternate scroll, which leaves selecting text to the terminal); and with
  // a mouse, its clicks and wheel reported (SGR encoding, no limit at column 223).
  std::string inputModes = PasteAndWheelOn;
  if (machineConfig().mouse) inputModes += MouseOn;
  enterSequence = smcup + rmam + inputModes + "\x1b[m\x1b[H\x1b[2J";
  // CAN first: it ends any sequence a frame cut short by a signal left open.
  keep(leaveStart,
       std::string("\x18\x1b[m") + (machineConfig().mouse ? MouseOff : "") + PasteAndWheelOff);
  keep(leaveShape, resetShape);
  keep(leaveEnd, caps.cursorShow + smam + (rmcup.empty() ? std::string("\x1b[H\x1b[2J") : rmcup));
  return true;
}

// --- Entering and leaving ----------------------------------------------------------

termios rawModes() {
  termios raw = userModes;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays: Ctrl-C, Ctrl-Z and Ctrl-\ arrive as signals, handled below.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void querySize(int& rows, int& columns) {
  winsize ws{};
  rows = 25;
  columns = 80;
  if (ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
}

void enterTerminal() {
  if (active) return;
  const termios raw = rawModes();
  tcsetattr(inFd, TCSADRAIN, &raw);
  writeAll(enterSequence);
  active = 1;
  int rows = 0, columns = 0;
  querySize(rows, columns);
  if (renderer) renderer->resize(rows, columns);
  lastFrame = Clock::time_point{};
}

// Only write() and tcsetattr(): a signal handler calls it.
void leaveTerminal() {
  if (!active) return;
  active = 0;
  if (!terminalGone) {
    for (const Sequence* s : {&leaveStart, shapeChanged ? &leaveShape : nullptr, &leaveEnd}) {
      if (!s) continue;
      const char* p = s->bytes;
      std::size_t left = s->length;
      while (left > 0) {
        const ssize_t n = ::write(outFd, p, left);
        if (n <= 0) {
          if (n < 0 && errno == EINTR) continue;
          left = 0;
          break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
  }
  tcsetattr(inFd, TCSADRAIN, &userModes);
}

// --- Signals -------------------------------------------------------------------------

void wake() {
  const char b = 0;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &b, 1);
}

void onInterrupt(int) {
  const int saved = errno;
  if (interruptSignals > 0) {
    // The program has not taken the first Ctrl-C: it is stuck. End it here, with
    // what an export had begun taken away as its exit handler would.
    dosRemoveUnfinished();
    leaveTerminal();
    [[maybe_unused]] const ssize_t n = ::write(outFd, "^C\r\n", 4);
    _exit(255);
  }
  interruptSignals = interruptSignals + 1;
  wake();
  errno = saved;
}

void onSuspend(int) {
  const int saved = errno;
  suspendRequested = 1;
  wake();
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  resized = 1;
  wake();
  errno = saved;
}

void onContinue(int) {
  const int saved = errno;
  continued = 1;
  wake();
  errno = saved;
}

// Fatal signals: the terminal first (and what an export had begun taken away, since
// the exit handlers do not run), then the signal's own end.
void onFatal(int sig) {
  dosRemoveUnfinished();
  leaveTerminal();
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// SIGTERM and SIGHUP (a closed terminal window) end the program at its next wait,
// where the exit handlers run first: a printout still waiting for its spooler's idle
// time-out is sent, not lost. A second one, as from a program that no longer waits,
// ends it here at once.
void onTerminate(int sig) {
  if (terminateSignal != 0) onFatal(sig);
  const int saved = errno;
  terminateSignal = sig;
  wake();
  errno = saved;
}

void installHandler(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Every signal whose default action ends the program gives the terminal back first.
// Faults of the program's own (and Ctrl-\) end it at once; the others come from
// outside and end it at its next wait, like SIGTERM. SIGINT is Ctrl-Break; SIGPIPE
// and SIGXFSZ are ignored (main), so that a write they would stop fails and is reported.
constexpr int FatalSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int TerminatingSignals[] = {SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                      SIGPROF, SIGXCPU, SIGIO,   SIGSTKFLT, SIGPWR};

void installSignals() {
  installHandler(SIGINT, onInterrupt, SA_RESTART);
  installHandler(SIGTSTP, onSuspend, SA_RESTART);
  installHandler(SIGWINCH, onResize, SA_RESTART);
  installHandler(SIGCONT, onContinue, SA_RESTART);
  for (int sig : FatalSignals) installHandler(sig, onFatal, SA_RESETHAND | SA_NODEFER);
  for (int sig : TerminatingSignals) installHandler(sig, onTerminate, SA_RESTART | SA_NODEFER);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    installHandler(sig, onTerminate, SA_RESTART | SA_NODEFER);
}

// --- Drawing and reading ---------------------------------------------------------

// Draws what changed. A frame that is not `urgent` waits until the frame interval since
// the last one has passed (framePending), so a program that polls the keyboard while
// it works sends at most about 60 frames a second; when the program is about to wait
// for a key, the frame goes out at once.
void draw(bool urgent) {
  if (!active) return;
  const Clock::time_point t = Clock::now();
  if (!urgent && t - lastFrame < FrameInterval) {
    framePending = true;
    return;
  }
  framePending = false;
  if (!renderer || rendererRows != videoRows()) {
    rendererRows = videoRows();
    renderer = std::make_unique<ScreenRenderer>(caps, rendererRows);
    int rows = 0, columns = 0;
    querySize(rows, columns);
    renderer->resize(rows, columns);
  }
  const ScreenPoint focus = focusPoint();
  renderer->setFocus(focus.row - 1, focus.column - 1);
  const std::string bytes = renderer->frame(videoMemory(), videoState());
  if (bytes.empty()) return;
  if (renderer->shapeSent()) shapeChanged = 1;
  writeAll(bytes);
  lastFrame = t;
}

void suspend() {
  leaveTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP); // stops here until the shell continues the program
  installHandler(SIGTSTP, onSuspend, SA_RESTART);
  enterTerminal();
  draw(true);
  continued = 0; // this continue is taken care of
}

// Signals that arrived, acted on outside the handlers.
void takeSignals() {
  if (terminateSignal != 0) {
    const int sig = terminateSignal;
    runExitHandlers();
    leaveTerminal();
    std::signal(sig, SIG_DFL);
    raise(sig);
  }
  if (interruptSignals > 0) {
    interruptSignals = 0;
    keyboardRequestBreak();
  }
  if (suspendRequested) {
    suspendRequested = 0;
    suspend();
  }
  if (continued) {
    // Stopped by another signal than Ctrl-Z and continued: the shell may have changed
    // the modes and drawn on the screen meanwhile. Take the terminal over again.
    continued = 0;
    active = 0;
    enterTerminal();
    draw(true);
  }
  if (resized) {
    resized = 0;
    int rows = 0, columns = 0;
    querySize(rows, columns);
    if (renderer) renderer->resize(rows, columns);
    draw(true);
  }
}

// The wheel moves the page three lines a notch, as three Downs or Ups.
constexpr int LinesPerNotch = 3;

// A mouse report as what it presses: the wheel as Up or Down, a click as the key of the
// help word under it, or as a click (keyboard_buffer.h) anywhere else on the screen.
void pushMouse(const MouseReport& m) {
  using Action = MouseReport::Action;
  if (m.action != Action::Press) {
    const PcKey key{0, m.action == Action::WheelUp ? scan::Up : scan::Down};
    for (int k = 0; k < LinesPerNotch; ++k) keyboardPush(key);
    return;
  }
  if (m.column > 80 || m.row > videoRows()) return;
  const ScreenPoint at{static_cast<std::uint8_t>(m.column), static_cast<std::uint8_t>(m.row)};
  if (const auto key = keyOfClick(videoMemory(), videoRows(), at))
    keyboardPush(*key);
  else
    keyboardPushClick(at);
}

// While the window is too small for the screen it shows only a notice: keys typed
// then are typed blind, and are dropped rather than acted on later. Ctrl-Break still
// ends the program. Every key of a burst read at once is pushed in turn: those that
// find the keyboard buffer full are dropped, as typed keys were on the PC.
void pushKeys(const std::vector<DecodedKey>& keys) {
  const bool blind = renderer && renderer->clipped();
  for (const DecodedKey& k : keys) {
    if (k.isBreak)
      keyboardRequestBreak();
    else if (blind)
      continue;
    else if (k.kind == DecodedKey::Kind::Paste)
      keyboardPushPaste(k.paste);
    else if (k.kind == DecodedKey::Kind::Mouse)
      pushMouse(k.mouse);
    else
      keyboardPush(k.key);
  }
}

// How long the decoder waits for the rest of what it holds: a key sequence the Esc
// delay, a paste longer.
int patienceMs() {
  return decoderInPaste(decoder) ? PasteTimeOutMs : escDelayMs;
}

// Reads what the terminal sent and decodes it; false when the terminal has gone.
bool readInput(short events) {
  char buf[4096];
  const ssize_t n = ::read(inFd, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return !(events & (POLLHUP | POLLERR)); // end of input: hung up
  std::vector<DecodedKey> keys;
  decodeKeys(decoder, std::string_view(buf, static_cast<std::size_t>(n)), keys);
  pushKeys(keys);
  lastInput = Clock::now();
  return true;
}

int msUntil(Clock::time_point t) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return d < 0 ? 0 : static_cast<int>(d) + 1;
}

// Draws, reads and decodes keys until the deadline (none: until a key), returning
// early when a key or a break arrives if `untilKey`.
// While the program works and only asks whether a key is waiting (search, export,
// printing: once a line), a look at the terminal costs a system call: it looks at
// most once every LookInterval, far below what a person notices and below the Esc
// delay; in between the answer stands (keys already read wait in the keyboard
// buffer). A pending Esc sequence is looked at every time.
constexpr auto LookInterval = std::chrono::milliseconds(2);
Clock::time_point lastLook;

bool lookDue() {
  const Clock::time_point now = Clock::now();
  if (now - lastLook < LookInterval && !decoderPending(decoder)) return false;
  lastLook = now;
  return true;
}

void pump(int timeoutMs, bool untilKey) {
  if (timeoutMs == 0 && !lookDue()) {
    takeSignals();
    return;
  }
  const bool forever = timeoutMs < 0;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    takeSignals();
    draw(timeoutMs != 0 && !keyboardHasKey());
    if (untilKey && (keyboardHasKey() || keyboardBreakRequested())) return;
    int wait = forever ? -1 : msUntil(deadline);
    if (timeoutMs == 0) wait = 0;
    if (framePending) {
      const int frameDue = msUntil(lastFrame + FrameInterval);
      if (wait < 0 || frameDue < wait) wait = frameDue;
    }
    if (decoderPending(decoder)) {
      const int escDue = msUntil(lastInput + std::chrono::milliseconds(patienceMs()));
      if (wait < 0 || escDue < wait) wait = escDue;
    }
    pollfd fds[2] = {{inFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, wait);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (::read(wakePipe[0], drain, sizeof drain) > 0) {
      }
    }
    const short events = ready > 0 ? fds[0].revents : 0;
    const bool gone =
        (events & POLLIN) ? !readInput(events) : (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (gone) {
      // The terminal hung up: end as on SIGHUP, which it normally sends as well.
      terminalGone = 1;
      raise(SIGHUP);
    }
    if (decoderPending(decoder) &&
        Clock::now() - lastInput >= std::chrono::milliseconds(patienceMs())) {
      std::vector<DecodedKey> keys;
      decoderTimeout(decoder, keys);
      pushKeys(keys);
    }
    if (untilKey && (keyboardHasKey() || keyboardBreakRequested())) {
      takeSignals();
      return;
    }
    if (timeoutMs == 0) {
      takeSignals();
      return;
    }
    if (!forever && Clock::now() >= deadline) return;
  }
}

// --- The host operations -----------------------------------------------------------

void hostWait(int timeoutMs) {
  consoleTail.clear();
  pump(timeoutMs, true);
}

void hostScrolled(int left, int top, int right, int bottom, bool down) {
  if (renderer) renderer->scrolled(left, top, right, bottom, down);
}

void hostDelay(unsigned milliseconds) {
  consoleTail.clear();
  pump(static_cast<int>(milliseconds), false);
}

void hostBell() {
  if (renderer) renderer->bell();
}

void hostConsoleText(std::string_view text) {
  consoleTail.append(text);
}

// The console's last words on the user's own screen, as glyphs.
void showConsoleTail() {
  std::string out;
  for (char ch : consoleTail) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '\r' || b == '\n')
      out += ch;
    else if (b == 7 || b == 8)
      continue;
    else if (caps.utf8)
      appendUtf8(out, Cp437ToUnicode[b]);
    else
      out += Cp437ToAscii[b];
  }
  consoleTail.clear();
  writeAll(out);
}

void hostEnd(int) {
  const bool wasActive = active;
  leaveTerminal();
  if (wasActive) showConsoleTail();
}

void leaveAtExit() {
  leaveTerminal();
}

} // namespace

int terminalHostRows() {
  if (!isatty(STDIN_FILENO)) return 0;
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_row;
}

bool terminalHostInstall(std::string& error) {
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal; the book must be read in a terminal";
    return false;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal; the book must be read in a terminal";
    return false;
  }
  if (tcgetattr(inFd, &userModes) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  if (!readCapabilities(error)) return false;
  if (pipe(wakePipe) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  for (int fd : wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  decoder = KeyDecoder{};
  decoder.utf8 = caps.utf8;
  escDelayMs = escapeDelayMs();
  installSignals();
  std::atexit(leaveAtExit);
  enterTerminal();
  hostInstall({hostWait, hostScrolled, hostDelay, hostBell, hostConsoleText, hostEnd});
  return true;
}
