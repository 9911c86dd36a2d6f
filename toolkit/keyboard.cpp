// Keyboard input over the console.
#include "toolkit/keyboard.h"

#include "platform/console.h"
#include "platform/runtime.h"
#include "toolkit/screen.h"

bool extendedKey = false;
bool insertMode = true;
bool monoScreen = false;

void keyboardStart() {
  monoScreen = videoMode() == 7;
  consoleSetRetraceWait(!monoScreen && !isEgaOrBetter());
  insertMode = true;
  extendedKey = false;
}

// A function of its own even in the optimised builds: the reader's fuzz harness tells
// the command loop's key waits by readKey's frame right under the loop's.
[[gnu::noinline]] std::uint8_t readKey() {
  do {
    dosIdle();
  } while (!consoleKeyPressed());
  std::uint8_t code = consoleReadKeyByte();
  if (code != 0) {
    extendedKey = false;
    return code;
  }
  extendedKey = true;
  return consoleReadKeyByte();
}

bool keyWaiting() {
  return consoleKeyPressed();
}
