// The run time: command line, conversions, delay, heap pool, exit chain.
#include "platform/runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include "platform/host.h"

namespace {
std::string programName;
std::vector<std::string> arguments;
// Used as a stack: addExitHandler pushes at the back and runExitHandlers pops from there, which
// gives the last-registered-first order.
std::vector<ExitHandler> exitHandlers;
bool halting = false;

// Offsets handed out are multiples of 8 from a base aligned to 16, so a block's address is a
// multiple of 8.
alignas(16) std::uint8_t heapPool[HeapPoolSize];
// Sorted by offset, so neighbours in the map are also nearest in the pool; heapRelease relies on
// this to join them.
std::map<std::size_t, std::size_t> freeBlocks; // offset -> size
std::size_t inUse = 0;
constexpr std::size_t HeapGranule = 8;

// Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16, while 16 stays 16.
std::size_t roundUp(std::size_t size) {
  return (size + HeapGranule - 1) / HeapGranule * HeapGranule;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* runtimeErrorText(int code) {
  switch (code) {
  case 203:
    return "heap overflow";
  default:
    return "run-time error";
  }
}
} // namespace

// Must run before the first heapAllocate: until freeBlocks holds the whole pool, every request
// ends in error 203. The arguments and the halt hook are kept.
void resetRuntime() {
  exitHandlers.clear();
  halting = false;
  freeBlocks.clear();
  freeBlocks[0] = HeapPoolSize;
  inUse = 0;
}

void runtimeSetArguments(int argc, const char* const* argv) {
  arguments.clear();
  programName = argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
}

int paramCount() {
  return static_cast<int>(arguments.size());
}

std::string paramStr(int index) {
  if (index == 0) return programName;
  if (index < 1 || index > paramCount()) return {};
  return arguments[static_cast<std::size_t>(index - 1)];
}

bool textToInt(std::string_view t, std::int16_t& value) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    const int d = digitValue(t[i]);
    // digitValue accepts hexadecimal letters whatever the base, so "1A" without "$" is refused
    // here.
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // Tested after each digit, so a long row of digits cannot overflow v.
    if (v > 65535) return false;
  }
  if (base == 16 && v > 32767) v -= 65536; // hexadecimal gives the 16-bit pattern
  if (negative) v = -v;
  // The range is tested after the sign is applied, so "-32768" passes and "32768" fails. "$FFFF"
  // has become -1 by now. On failure value is untouched.
  if (v < -32768 || v > 32767) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}

long roundHalfAway(double value) {
  return std::lround(value);
}

void delayMs(unsigned milliseconds) {
  delayOnHost(milliseconds);
}

void dosIdle() {
  // Until input arrives: the one caller loops until a key is there, and the machine's
  // idle hook shortens the wait when it has something due. Waiting costs no CPU.
  waitOnHost(-1);
}

// First fit: takes the lowest free block that is large enough. A size of 0 still takes one
// granule, so it gets an address of its own.
void* heapAllocate(std::size_t size) {
  const std::size_t need = roundUp(size == 0 ? 1 : size);
  for (auto it = freeBlocks.begin(); it != freeBlocks.end(); ++it) {
    if (it->second < need) continue;
    const std::size_t offset = it->first;
    const std::size_t left = it->second - need;
    freeBlocks.erase(it);
    // The rest goes back under its new offset: 20 bytes from a fresh pool take 24 at offset 0 and
    // leave 3976 at 24.
    if (left) freeBlocks[offset + need] = left;
    inUse += need;
    return heapPool + offset;
  }
  runtimeError(203);
}

// The pool stores no block sizes, so size must be the one passed to heapAllocate; it is rounded
// the same way here.
void heapRelease(void* block, std::size_t size) {
  if (!block) return;
  const std::size_t need = roundUp(size == 0 ? 1 : size);
  const auto offset = static_cast<std::size_t>(static_cast<std::uint8_t*>(block) - heapPool);
  auto it = freeBlocks.emplace(offset, need).first;
  inUse -= need;
  // Join with the neighbours so that the pool does not fragment.
  if (auto next = std::next(it);
      next != freeBlocks.end() && it->first + it->second == next->first) {
    it->second += next->second;
    freeBlocks.erase(next);
  }
  if (it != freeBlocks.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second == it->first) {
      // The block already includes its following neighbour, so a release between two free blocks
      // leaves a single entry.
      prev->second += it->second;
      freeBlocks.erase(it);
    }
  }
}

std::size_t heapBytesInUse() {
  return inUse;
}

void addExitHandler(ExitHandler handler) {
  exitHandlers.push_back(handler);
}

namespace {
std::string pendingMessage;
void (*haltHook)(int) = nullptr;
} // namespace

void runtimeSetHaltHook(void (*hook)(int)) {
  haltHook = hook;
}

void runExitHandlers() {
  // A handler that itself calls haltProgram passes through here instead of starting the loop
  // again.
  if (halting) return;
  halting = true;
  while (!exitHandlers.empty()) {
    const ExitHandler h = exitHandlers.back();
    // Removed before the call, so a handler runs once even if it halts the program; one it
    // registers runs next.
    exitHandlers.pop_back();
    h();
  }
}

void haltProgram(int exitCode) {
  runExitHandlers();
  // The host ends its side before the pending message is written to standard error.
  host().end(exitCode);
  if (!pendingMessage.empty()) {
    std::fputs(pendingMessage.c_str(), stderr);
    pendingMessage.clear();
  }
  // The hook may leave without std::exit, which would otherwise flush stdout.
  std::fflush(stdout);
  if (haltHook) haltHook(exitCode);
  std::exit(exitCode);
}

void runtimeError(int code) {
  pendingMessage = "Runtime error " + std::to_string(code) + ": " + runtimeErrorText(code) + "\n";
  haltProgram(code);
}
