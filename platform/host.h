// What the machine needs from the world outside it: a host that shows the screen,
// delivers keys and restores its own side when the program ends. One host is chosen
// at start-up (the terminal, or a key script for tests and benchmarks).
#pragma once

#include <cstdint>
#include <string_view>

struct HostOps {
  // Called when the program waits: draw the screen if it changed, then wait up to
  // timeoutMs for input (0: only look) and push what arrived into the keyboard buffer.
  void (*wait)(int timeoutMs);
  // The console scrolled rows top..bottom (1-based, whole width when left 1 and
  // right 80) by one line; down is true for an insert. A hint for drawing.
  void (*scrolled)(int left, int top, int right, int bottom, bool down);
  // The program pauses for this many milliseconds (keys that arrive meanwhile are
  // buffered). Returns when the time is up.
  void (*delay)(unsigned milliseconds);
  void (*bell)();
  // Text the console wrote at the cursor (the host may need it after the screen is
  // given back, as for a message printed just before the program ends).
  void (*consoleText)(std::string_view text);
  // The program ends with this code: restore the host's side. May not return.
  void (*end)(int exitCode);
};

void hostInstall(const HostOps& ops);
const HostOps& host();

// Something of the machine that keeps time while the program waits (the printer port
// ends a spooler job after a pause in printing). The hook returns the milliseconds
// until it next needs to run, or -1 when nothing is pending. One hook; nullptr
// removes it.
using IdleHook = int (*)();
void hostSetIdleHook(IdleHook hook);

// The host's wait and delay with the idle hook run before and after them; a wait
// longer than the hook's time is cut short to it (the callers of a wait loop until a
// key arrives). The machine's run time and console wait through these.
void waitOnHost(int timeoutMs);
void delayOnHost(unsigned milliseconds);
