// The reader run by the fuzz targets, with its invariants checked at every key wait.
#include "tests/fuzz/reader_runner.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_image.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"
#include "reader/command_loop.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

namespace {

// Carries the exit code out of runProgram to the catch in fuzzReaderRun, so that a halt ends the
// run and not the process, which has further inputs to try.
struct ProgramEnded {
  int exitCode;
};

[[noreturn]] void throwOnHalt(int code) {
  throw ProgramEnded{code};
}

// ---- The checks ------------------------------------------------------------------

struct CodeRange {
  // Half-open range; the default one, with both ends null, holds no address, so a failed look-up
  // matches no frame.
  const char* begin = nullptr;
  const char* end = nullptr;
  bool holds(void* returnAddress) const {
    // A return address points past its call. If the call is the function's last instruction, that
    // is already the end of the range, so one byte back is tested.
    const char* at = static_cast<const char*>(returnAddress) - 1; // the call instruction
    return at >= begin && at < end;
  }
};

// Where a function's code lies, from its symbol (the program exports its symbols).
CodeRange rangeOf(void* function) {
  Dl_info info{};
  void* entry = nullptr;
  // The address must be the symbol's own start: dladdr1 also finds a symbol that merely lies
  // before it, whose size would be wrong here.
  if (dladdr1(function, &info, &entry, RTLD_DL_SYMENT) == 0 || !entry || info.dli_saddr != function)
    return {};
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  const char* begin = static_cast<const char*>(function);
  return {begin, begin + symbol->st_size};
}

CodeRange readKeyCode, commandLoopCode;

// Whether the key about to be read goes to the command loop: readKey called straight
// from runCommandLoop.
bool commandLoopWaits() {
  // Frames run from the innermost outwards, so the first one in readKey is followed by its caller.
  // A prompt that calls readKey itself therefore gives false, even though the command loop is
  // further up the stack.
  void* frames[64];
  const int n = backtrace(frames, 64);
  for (int i = 0; i + 1 < n; ++i)
    if (readKeyCode.holds(frames[i])) return commandLoopCode.holds(frames[i + 1]);
  return false;
}

HostOps scriptOps;
unsigned long loopWaits = 0;
unsigned long runWaits = 0; // waits of the current run

// Video memory as the machine's reset leaves it: blanks in light grey on black.
const std::uint8_t* blankVideo() {
  static std::uint8_t blank[VideoMemorySize];
  static bool made = false;
  if (!made) {
    for (std::size_t i = 0; i < VideoMemorySize; i += 2) {
      blank[i] = ' ';
      blank[i + 1] = 0x07;
    }
    made = true;
  }
  return blank;
}

// The bytes past the visible rows must still be as the reset left them; on a 25-row screen these
// start at 25 * RowStride.
void checkVideoBelowScreen() {
  const std::size_t end = static_cast<std::size_t>(videoRows()) * RowStride;
  if (std::memcmp(videoMemory() + end, blankVideo() + end, VideoMemorySize - end) != 0)
    fuzzBroken("video memory written below the last row of the screen");
}

// Compares by redrawing: both rows are copied, drawStatusLines writes them afresh from the state,
// and a difference means the screen was out of date or overwritten.
void checkStatusLines() {
  std::uint8_t* mem = videoMemoryForTests();
  const std::size_t bottom = static_cast<std::size_t>(state.screenRows - 1) * RowStride;
  std::uint8_t top[RowStride], last[RowStride];
  std::memcpy(top, mem, RowStride);
  std::memcpy(last, mem + bottom, RowStride);
  drawStatusLines();
  if (std::memcmp(top, mem, RowStride) != 0) fuzzBroken("row 1 is not the status line");
  if (std::memcmp(last, mem + bottom, RowStride) != 0)
    fuzzBroken("row " + std::to_string(state.screenRows) + " is not the status line");
}

// The checks up to the video memory hold at any wait, in prompts and pop-ups too. Those after
// commandLoopWaits hold only between commands, when no pop-up is open and the status lines are
// drawn.
void checkAtKeyWait() {
  if (state.header == nullptr) return; // not started yet
  if (state.hScroll > 193) fuzzBroken("hScroll " + std::to_string(state.hScroll));
  const unsigned items = state.header->menuItemCount;
  if (items != 0 && (state.menuChoice < 1 || state.menuChoice > items))
    fuzzBroken("menuChoice " + std::to_string(state.menuChoice) + " of " + std::to_string(items));
  if (popupDepth == 0 && heapBytesInUse() != 0)
    fuzzBroken(std::to_string(heapBytesInUse()) + " heap bytes in use with no pop-up open");
  if (state.screenRows != videoRows()) fuzzBroken("screenRows differs from the screen");
  checkVideoBelowScreen();
  if (!commandLoopWaits()) return;
  ++loopWaits;
  if (popupDepth != 0) fuzzBroken("the command loop waits with a pop-up open");
  if (state.linesAbove != state.topLine - 1)
    fuzzBroken("linesAbove " + std::to_string(state.linesAbove) + " with topLine " +
               std::to_string(state.topLine));
  const VideoState& v = videoState();
  // The cursor shows when its start scan line is not below its end line and bit 5 of the start is
  // clear: start 6 with end 7 shows, start 20h is hidden.
  if ((v.cursorStart & 0x1F) <= (v.cursorEnd & 0x1F) && !(v.cursorStart & 0x20))
    fuzzBroken("the command loop waits with the cursor showing");
  checkStatusLines();
}

// A time-out of 0 is a poll, and with a key already there nothing waits, so neither is checked;
// both still count in runWaits.
void checkedWait(int timeoutMs) {
  ++runWaits;
  if (timeoutMs != 0 && !keyboardHasKey()) checkAtKeyWait();
  scriptOps.wait(timeoutMs);
}

// ---- Working directory -----------------------------------------------------------

std::string workDir;
std::string printerFile;

// Works on the current directory, so fuzzReaderSetUp must have changed to the temporary one first.
// Names are gathered before the first unlink so that the directory does not change while it is
// read.
void emptyWorkDir() {
  DIR* d = opendir(".");
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  closedir(d);
  for (const auto& n : names) unlink(n.c_str());
}

} // namespace

void fuzzBroken(const std::string& what) {
  std::fprintf(stderr, "reader invariant broken: %s\n%s", what.c_str(), screenDump().c_str());
  std::abort();
}

// Runs the reader once from a fresh machine and state and returns its exit code. The blocks must
// hold at least HeaderBlockSize and TextBlockSize bytes, as both are copied whole.
int fuzzReaderRun(const BookBlocks& blocks, void (*adjust)(BookHeader&, const void*),
                  const void* adjustWith, const MachineConfig& machine,
                  const std::vector<std::string>& args, std::vector<ScriptStep> steps,
                  RunRefusal refusal) {
  emptyWorkDir();
  runWaits = 0;
  machineReset(machine);
  state = ReaderState{};
  std::vector<const char*> argv{"reader"};
  for (const auto& a : args) argv.push_back(a.c_str());
  runtimeSetArguments(static_cast<int>(argv.size()), argv.data());
  runtimeSetHaltHook(throwOnHalt);
  scriptHostInstall(std::move(steps));
  std::memcpy(&bookHeader(), blocks.header.data(), HeaderBlockSize);
  std::memcpy(&bookText(), blocks.text.data(), TextBlockSize);
  // Changes the copy in the program's image, so the caller's blocks, which may be cached, stay as
  // they were.
  if (adjust) adjust(bookHeader(), adjustWith);
  // Taken after scriptHostInstall: earlier, host() could still give the last run's operations, and
  // checkedWait would then forward to itself.
  scriptOps = host();
  HostOps ops = scriptOps;
  ops.wait = checkedWait;
  hostInstall(ops);
  int code = -1;
  try {
    runProgram();
  } catch (const ProgramEnded& e) {
    code = e.exitCode;
  }
  // A refusal is accepted only from callers that allow it, and only before the first wait, polls
  // included.
  if (code == ExitDamagedBook && refusal == RunMayBeRefused) {
    if (runWaits != 0) fuzzBroken("the book was refused as damaged after the program had waited");
    return code;
  }
  // A runProgram that returns without halting leaves code at -1 and is reported here too.
  if (code != 0 && code != 255)
    fuzzBroken("the program ended with exit code " + std::to_string(code));
  return code;
}

void fuzzReaderSetUp(int* argc, char*** argv) {
  // Inputs and corpus directories named relative to where the run started still have
  // to be found after the change of working directory.
  for (int i = 1; i < *argc; ++i) {
    // A reference, so the full path replaces the argument in place. The string from realpath is
    // kept for the life of the process because argv now points to it; a path that does not resolve
    // stays unchanged.
    char*& arg = (*argv)[i];
    if (arg[0] == '-') continue;
    if (char* full = realpath(arg, nullptr)) arg = full;
  }
  char dir[] = "/tmp/octavo-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("temporary directory");
    std::abort();
  }
  workDir = dir;
  // The files go first, while the directory is still current, since rmdir removes only an empty
  // one. An abort skips this handler and leaves the directory behind.
  std::atexit([] {
    emptyWorkDir();
    if (chdir("/") == 0) rmdir(workDir.c_str());
  });
  printerFile = workDir + "/printer.out";
  setenv("OCTAVO_PRINTER", printerFile.c_str(), 1);
  unsetenv("OCTAVO_PRINTER_IDLE");
  readKeyCode = rangeOf(reinterpret_cast<void*>(&readKey));
  commandLoopCode = rangeOf(reinterpret_cast<void*>(&runCommandLoop));
  // The command loop's waits must be recognised, or its checks would never run.
  BookSpec book;
  // A trial run with PgDn and q: it must pass through the command loop, so loopWaits still at 0
  // afterwards means the two code ranges or the call stack cannot be relied on.
  book.title = "Set-up";
  for (int i = 1; i <= 60; ++i) book.lines.push_back("Line " + std::to_string(i));
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(book, blocks, error)) fuzzBroken(error);
  std::vector<ScriptStep> steps{{{0, scan::PgDn}, false, false}, {{'q', 16}, false, false}};
  loopWaits = 0;
  fuzzReaderRun(blocks, nullptr, nullptr, MachineConfig{}, {}, steps);
  if (loopWaits == 0) {
    std::fprintf(stderr, "the command loop's waits cannot be told from the call stack "
                         "(is the program linked with its symbols exported?)\n");
    std::abort();
  }
}
