// The in-process reader harness.
#include "tests/support/reader_harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "book/book_image.h"
#include "book/dictionary.h"
#include "host/script_host.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/state_store.h"
#include "platform/video_memory.h"
#include "reader/reader_state.h"
#include "reader/startup.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Runs the reader inside the test process by turning its halt into a C++ exception. resetAll sets
// up machine, reader state, arguments, halt hook, key script and book; the entry points then run
// the whole program, only its start-up or only the toolkit. A halt throws ProgramEnded, which
// unwinds to the entry point that catches it and carries the exit code. The screen helpers read
// the emulated video memory directly, so they show the result of the latest run.
struct ProgramEnded {
  int exitCode;
};

[[noreturn]] void throwOnHalt(int code) {
  throw ProgramEnded{code};
}

void resetAll(const BookSpec& book, const std::string& keys, const RunOptions& options) {
  MachineConfig machine = options.machine;
  // A monochrome adapter has its text in mode 7, so a start mode set by the caller is replaced.
  if (machine.adapter == Adapter::Mono) machine.startMode = 7;
  machineReset(machine);
  if (!options.stateFolder.empty()) stateStoreUseFolder(options.stateFolder, "");
  // The reader's state is global, so without this one test's values would reach the next.
  state = ReaderState{};
  std::vector<const char*> argv{"reader"};
  for (const auto& a : options.args) argv.push_back(a.c_str());
  runtimeSetArguments(static_cast<int>(argv.size()), argv.data());
  runtimeSetHaltHook(throwOnHalt);
  std::vector<ScriptStep> steps;
  std::string error;
  // A script that does not parse fails the test but does not stop it; the run goes on with the
  // steps at hand.
  if (!parseKeyScript(keys, steps, error)) ADD_FAILURE() << error;
  scriptHostInstall(std::move(steps));
  loadBook(book);
}

} // namespace

void loadBook(const BookSpec& book) {
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(book, blocks, error)) {
    ADD_FAILURE() << "test book does not fit: " << error;
    return;
  }
  std::memcpy(&bookHeader(), blocks.header.data(), HeaderBlockSize);
  std::memcpy(&bookText(), blocks.text.data(), TextBlockSize);
}

ReaderRun runReader(const BookSpec& book, const std::string& keys, const RunOptions& options) {
  resetAll(book, keys, options);
  ReaderRun run;
  // The exit code stays -1 if runProgram returns without halting, which tells that apart from an
  // end with 0.
  try {
    runProgram();
  } catch (const ProgramEnded& e) {
    run.exitCode = e.exitCode;
  }
  return run;
}

void prepareReader(const BookSpec& book, const std::string& keys, const MachineConfig& machine) {
  RunOptions o;
  o.machine = machine;
  resetAll(book, keys, o);
}

void startOnly(const BookSpec& book, const std::string& keys, const RunOptions& options) {
  resetAll(book, keys, options);
  try {
    startProgram();
  } catch (const ProgramEnded& e) {
    // Start-up is expected to return, so a halt here, such as after a refused colour argument,
    // fails the test.
    ADD_FAILURE() << "program ended during start-up with exit code " << e.exitCode;
  }
}

void startToolkit(const MachineConfig& machine, const std::string& keys) {
  // An empty book is enough, since only the toolkit is started; it also installs the halt hook
  // that catchHalt relies on.
  prepareReader(BookSpec{}, keys, machine);
  consoleStart();
  screenStart();
  windowsStart();
  keyboardStart();
}

int catchHalt(void (*fn)()) {
  try {
    fn();
  } catch (const ProgramEnded& e) {
    return e.exitCode;
  }
  return -1;
}

std::string screenTextAt(int column, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(screenChar(column + i, row));
  return s;
}

std::string screenText(int row) {
  return screenTextAt(1, row, 80);
}

std::uint8_t screenChar(int column, int row) {
  // A row is 80 pairs of character and attribute, 160 bytes: column 3 of row 2 starts at 160 + 4 =
  // 164.
  return videoMemory()[(row - 1) * 160 + (column - 1) * 2];
}

std::uint8_t screenAttr(int column, int row) {
  return videoMemory()[(row - 1) * 160 + (column - 1) * 2 + 1];
}

std::string screenAttrs(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(screenAttr(c, row));
  return s;
}

int cursorColumn() {
  return videoState().cursorColumn + 1;
}
int cursorRow() {
  return videoState().cursorRow + 1;
}
bool cursorHidden() {
  const VideoState& v = videoState();
  return (v.cursorStart & 0x1F) > (v.cursorEnd & 0x1F) || (v.cursorStart & 0x20);
}

std::string renderScreen() {
  return screenDump();
}

BookSpec numberedBook(unsigned n) {
  BookSpec b;
  b.title = "Numbered";
  for (unsigned i = 1; i <= n; ++i) b.lines.push_back("Line " + std::to_string(i));
  return b;
}

char dictionaryCode(const std::string& entry) {
  // Codes start at 127 for entry 0, so entry 1 is 128, which is negative where char is signed;
  // compare codes as char or convert them to unsigned.
  for (unsigned i = 0; i < DictionaryEntries; ++i)
    if (Dictionary[i].text() == entry) return static_cast<char>(127 + i);
  ADD_FAILURE() << "no dictionary entry \"" << entry << "\"";
  return '?';
}
